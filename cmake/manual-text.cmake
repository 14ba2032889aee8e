# Writes the manual page as plain text, for Windows, which has no man:
# groff's ASCII device without bold, underlining or hyphens that break words,
# each line ended in CR LF.
# cmake -DGROFF=PROGRAM -DPAGE=answergen.1 -DTEXT=answergen.txt -P manual-text.cmake
execute_process(
  COMMAND ${GROFF} -man -rHY=0 -Tascii -P-c -P-b -P-u -ww ${PAGE}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "" OR text STREQUAL "")
  message(FATAL_ERROR "groff could not make ${TEXT} of ${PAGE}: ${errors}")
endif()
# What the ASCII device still overstrikes (a bullet is + over o) keeps its
# last character.
string(ASCII 8 backspace)
string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
