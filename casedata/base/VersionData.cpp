/*
 * Reads a version from text, writes it back and compares versions. The parsing constructor stores
 * its three numbers one after another through the setters, so a part that fails stops the ones
 * behind it. Static Equal settles nulls and identity first and leaves the rest to Equals.
 */
#include "casedata/base/VersionData.h"

#include <cstdint>

#include "platform/core/Exception.h"
#include "platform/core/Numbers.h"

namespace {

// A missing part fails just as an unreadable one does, so "1.2" passes the constructor's count
// check and fails here at index 2.
int ParsePart(const std::vector<std::string>& parts, size_t index) {
  if (index >= parts.size())
    throw platform::FormatException("Input string was not in a correct format.");
  auto r = platform::num::ParseInt32(parts[index]);
  if (r.status == platform::num::ParseStatus::Overflow)
    throw platform::OverflowException("Value was either too large or too small for an Int32.");
  if (!r.ok()) throw platform::FormatException("Input string was not in a correct format.");
  return r.value;
}

}  // namespace

VersionData::VersionData(std::string_view text) {
  const auto parts = platform::Split(text, '.');
  if (parts.size() > 3)
    throw platform::FormatException(platform::Concat("Wrong version format: [", text, "]"));
  try {
    Setv1(ParsePart(parts, 0));
    Setv2(ParsePart(parts, 1));
    Setv3(ParsePart(parts, 2));
  } catch (const platform::Exception& e) {
    throw platform::FormatException(platform::Concat("Could not parse an integer in [", text, "]"), e.Clone());
  }
}

VersionData::VersionData(int v1, int v2, int v3) {
  Setv1(v1);
  Setv2(v2);
  Setv3(v3);
}

Ptr<VersionData> VersionData::CurrentVersion() { return std::make_shared<VersionData>("0.2.3"); }

std::string VersionData::ToString() const {
  return std::to_string(m_v1) + "." + std::to_string(m_v2) + "." + std::to_string(m_v3);
}

bool VersionData::Equals(const VersionData* other) const {
  if (other == nullptr) return false;
  return m_v1 == other->m_v1 && m_v2 == other->m_v2 && m_v3 == other->m_v3;
}

// The sum ignores order: 1.2.3 and 3.2.1 both hash to 6, and Equals tells them apart. Equal
// versions always share a hash.
int VersionData::GetHashCode() const {
  // Unsigned arithmetic wraps without undefined behaviour; the conversion back
  // to int is modular in C++20.
  const std::uint32_t sum =
      static_cast<std::uint32_t>(m_v1) + static_cast<std::uint32_t>(m_v2) + static_cast<std::uint32_t>(m_v3);
  return static_cast<int>(sum);
}

bool VersionData::Compatible(const VersionData* other) const {
  if (other == nullptr) throw platform::ArgumentNullException("other");
  return m_v1 == other->m_v1;
}

bool VersionData::Equal(const VersionData* a, const VersionData* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return a->Equals(b);
}
