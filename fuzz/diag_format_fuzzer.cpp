// The diagnostic stand-in's formatter on any format, values and texts: the
// output stays inside its buffer, is terminated at the length it returns,
// and a format without '%' comes out verbatim (cut to fit).
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "host/diag_format.h"

namespace {

struct FuzzArgs {
  zv_fuzz::Input *in;
  std::vector<std::string> *texts;
  int64_t NextInt() { return in->Int<int64_t>(); }
  const char *NextText() {
    texts->push_back(in->Until('\0'));
    return texts->back().c_str();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zv_fuzz::Input in(data, size);
  const size_t outSize = 1 + in.Byte() % 200;
  const std::string format = in.Until('\0');
  std::vector<std::string> texts;
  texts.reserve(64);  // NextText hands out pointers into this vector
  FuzzArgs args{&in, &texts};
  if (format.find('%') != std::string::npos && format.size() > 64) return 0;  // bounded texts

  char *out = new char[outSize];  // exact size: an overrun is caught
  const size_t len = zv_host::FormatDiagMessage(out, outSize, format.c_str(), args);
  ZV_FUZZ_CHECK(len < outSize);
  ZV_FUZZ_CHECK(out[len] == '\0');
  // "%c" with the value 0 puts a NUL inside the text, as printf does; the
  // returned length counts it, so the text may end earlier, never later.
  ZV_FUZZ_CHECK(strnlen(out, outSize) <= len);
  if (format.find('%') == std::string::npos) {
    ZV_FUZZ_CHECK(std::string(out) == format.substr(0, outSize - 1));
  }
  delete[] out;
  return 0;
}
