@echo off
rem A stand-in fpc: "compiles" the last argument by putting the prebuilt
rem solution in its place as STEM.exe, with a STEM.o. With FAKE_FPC_FAIL set
rem it fails as a compile with errors would, with that status; with
rem FAKE_FPC_NOLINK set it ends well but makes no program, as fpc -Cn does.
rem Given -iVTPTO alone it prints its version line (FAKE_FPC_VERSION where
rem that is set) and makes nothing.
if "%~1"=="-iVTPTO" if "%~2"=="" (
  if defined FAKE_FPC_VERSION (echo %FAKE_FPC_VERSION%) else echo 3.2.2 x86_64 win64
  exit /b 0
)
if defined FAKE_FPC_FAIL (
  echo stand-in fpc: compile failed
  exit /b %FAKE_FPC_FAIL%
)
set "source="
:next
if "%~1"=="" goto done
set "source=%~1"
shift
goto next
:done
if defined FAKE_FPC_NOLINK (
  echo stand-in fpc: compiled, not linked
  exit /b 0
)
for %%f in ("%source%") do set "stem=%%~dpnf"
copy /y "%ANSWERGEN_SOLUTION%" "%stem%.exe" >nul
if errorlevel 1 exit /b 1
echo object> "%stem%.o"
echo stand-in fpc: compiled %source%
