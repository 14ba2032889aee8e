@echo off
rem A stand-in g++: "compiles" by putting the prebuilt solution in place as
rem the file that -o names, and makes nothing else. Given --version alone it
rem prints its version line (FAKE_GXX_VERSION where that is set).
if "%~1"=="--version" if "%~2"=="" (
  if defined FAKE_GXX_VERSION (echo %FAKE_GXX_VERSION%) else echo g++ stand-in 12.2.0
  echo a second line, which is not the version
  exit /b 0
)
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
