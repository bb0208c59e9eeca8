# zmakebas
1 REM MC:\{1}\{0x41}
10 print "\\\@`\!:\|."; \
  chr$ 1
@x: goto @x
