/*
 * Computes XXH3 128-bit digests, in one call for a text and in streamed reads for a file; both end
 * in Hex, and equal bytes give equal digests either way.
 */
#include "hash.h"

#include <memory>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// The bytes one read takes: below the size that malloc maps anew each time,
// so that the digests of many small files reuse the same memory.
constexpr std::size_t kReadSize = std::size_t{1} << 16;

std::string Hex(const XXH128_hash_t& hash) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The high half comes first, and in each half the top four bits (shift 60 down to 0), so leading
  // zeros are kept and the length is always 32.
  for (const XXH64_hash_t half : {hash.high64, hash.low64})
    for (int shift = 60; shift >= 0; shift -= 4)
      hex += kDigits[(half >> shift) & 15];
  return hex;
}

// The state comes from XXH3_createState, so plain delete must not free it.
struct StateFree {
  void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

}  // namespace

std::string HashText(const std::string& bytes) {
  return Hex(XXH3_128bits(bytes.data(), bytes.size()));
}

std::optional<std::string> HashFile(Disk& disk, const std::string& name,
                                    bool follow_links) {
  std::string why;
  const std::unique_ptr<FileReader> file =
      disk.OpenFile(name, follow_links, &why);
  if (!file) return std::nullopt;
  return HashReader(*file);
}

std::optional<std::string> HashReader(FileReader& file) {
  const std::unique_ptr<XXH3_state_t, StateFree> state(XXH3_createState());
  if (!state || XXH3_128bits_reset(state.get()) != XXH_OK) return std::nullopt;
  const std::unique_ptr<char[]> buffer(new char[kReadSize]);
  for (;;) {
    const std::int64_t got = file.Read(buffer.get(), kReadSize);
    // A read that fails part way gives no digest, rather than one of the bytes so far.
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    XXH3_128bits_update(state.get(), buffer.get(),
                        static_cast<std::size_t>(got));
  }
  return Hex(XXH3_128bits_digest(state.get()));
}
