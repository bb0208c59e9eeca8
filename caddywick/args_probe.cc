// A stand-in tool for the tests: appends its arguments to the file
// "probe.args" in the current directory, each as its length in decimal, a
// colon and its bytes, then a line feed after the last one.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  std::FILE* out = std::fopen("probe.args", "ab");
  if (out == nullptr)
    return 1;
  for (int i = 1; i < argc; ++i)
    std::fprintf(out, "%zu:%s", std::strlen(argv[i]), argv[i]);
  std::fputc('\n', out);
  std::fclose(out);
  return 0;
}
