@echo off
rem A stand-in g++: "compiles" by putting the prebuilt solution in place as
rem the file that -o names, and makes nothing else.
set "program="
:next
if "%~1"=="" goto done
if "%~1"=="-o" set "program=%~2"
shift
goto next
:done
if not defined program exit /b 1
copy /y "%ANSWERGEN_SOLUTION%" "%program%" >nul
if errorlevel 1 exit /b 1
echo stand-in g++: made %program%
