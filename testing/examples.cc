/*
 * Two BASIC programs are spelled out line by line here and turned into file images by the ZX81 and
 * ZX80 builders. ExampleFiles pairs the images with their file names and rebuilds them on each
 * call.
 */
#include "testing/examples.h"

namespace zxtest {

Bytes FrogProgram() {
  return Zx81ProgramImage({
      {10, "{REM}FROG HOPS - A DEMO BY ARDLEY"},
      {20, "{LET}A=[1]"},
      {30, "{PRINT}\"%F%R%O%G\""},
      {40, "{PRINT}\"#(1)#(2)#(3)#(4)#(5)#(6)#(7)#(8)#(9)#(10)\""},
      {50, "{PRINT}\"#(129)#(130)#(131)#(132)#(133)#(134)#(135)#(136)#(137)#(138)\""},
      {60, "{FOR}I=[1]{TO}[10]{STEP}[2]"},
      {70, "{IF}I{>=}[5]{THEN}{PRINT}{AT}[3],I;\"#(12)\";{INT}({RND}*[6])"},
      {80, "{NEXT}I"},
      {90, "{IF}A{THEN}{PRINT}A;\" HOP\""},
      {10000, "{GOTO}[20]"},
  });
}

// Operators need braces here: {=} gives token 227, while a bare = gives character 22. The loop
// limit [118] stores a low byte of 118, the same value that ends a line.
Bytes FrogZx80Program() {
  return Zx80ProgramImage({
      {10, "{REM}FROG HOPS ON THE ZX80"},
      {20, "{LET}A{=}[1]"},
      {30, "{PRINT}\"%F%R%O%G\""},
      {40,
       "{PRINT}\"#(2)#(3)#(4)#(5)#(6)#(7)#(8)#(9)#(10)#(11)\"{;}"
       "\"#(130)#(131)#(132)#(133)#(134)#(135)#(136)#(137)#(138)#(139)\""},
      {50, "{FOR}I{=}[1]{TO}[118]"},
      {60, "{IF}I{>}[5]{AND}{NOT}A{=}[0]{THEN}{PRINT}\"#(12)\"{;}I{**}[2]{,}{\"\"}"},
      {70, "{NEXT}I"},
      {80, "{RANDOMISE}"},
      {90, "{GOSUB}[10000]"},
      {100, "{STOP}"},
      {10000, "{RETURN}"},
  });
}

std::vector<ExampleFile> ExampleFiles() {
  return {
      {"frog.p", FrogProgram()},
      {"frog.o", FrogZx80Program()},
  };
}

}  // namespace zxtest
