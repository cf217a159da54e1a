// Decoding case archives with CaseLoader (zip, nested archives, XML into
// records, pictures) against zlib's bare inflate of the same deflated
// entries, nested ones included. Two archives: the shipped case and a
// generated one with many pictures and machines. BM_DecodeVsInflate runs
// both in the same iterations and reports "ratio" = decode time / inflate
// time; the goal line takes the median of that ratio for the large archive.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/PeerComparison.h"
#include "content/archive/CaseLoader.h"
#include "platform/core/ZipArchive.h"

namespace {

using platform::ByteArray;

ByteArray ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return ByteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Source(const char* rel) {
  const ByteArray b = ReadFile(std::string(NA_SOURCE_ASSETS) + "/cases/Pneumonie/" + rel);
  return std::string(b.begin(), b.end());
}

ByteArray Bytes(const std::string& s) { return ByteArray(s.begin(), s.end()); }

// A picture of w x h pixels: smooth gradients with some noise, about as
// compressible as a scanned image.
ByteArray Picture(int w, int h, unsigned seed) {
  ByteArray out(8 + static_cast<std::size_t>(w) * h * 3);
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<std::uint8_t>(w >> (8 * i));
    out[4 + i] = static_cast<std::uint8_t>(h >> (8 * i));
  }
  std::size_t at = 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = static_cast<int>((seed >> 16) & 15);
      out[at++] = static_cast<std::uint8_t>(x + noise);
      out[at++] = static_cast<std::uint8_t>(y + noise);
      out[at++] = static_cast<std::uint8_t>((x + y) / 2);
    }
  return out;
}

std::string ImageList(const std::string& prefix, int count) {
  std::string xml = "<ImageIDs>";
  for (int i = 0; i < count; ++i)
    xml += "<ImageInfo><ID>" + prefix + std::to_string(i) + "</ID><Name>Bild " + std::to_string(i) + "</Name></ImageInfo>";
  return xml + "</ImageIDs>";
}

std::string WithImages(std::string xml, const std::string& list) {
  const std::string empty = "<ImageIDs />";
  const std::size_t at = xml.find(empty);
  if (at == std::string::npos) throw std::runtime_error("no empty image list");
  return xml.replace(at, empty.size(), list);
}

// The shipped case's records with 24 pictures of 192 x 192 in the case and
// 6 machines of 6 pictures each.
ByteArray LargeArchive() {
  platform::ZipWriter zip;
  zip.Add("case.dat", Bytes(WithImages(Source("case.dat"), ImageList("Fall_", 24))));
  zip.Add("case.info", Bytes(Source("case.info")));
  for (int m = 0; m < 6; ++m) {
    platform::ZipWriter inner;
    const std::string prefix = "M" + std::to_string(m) + "_";
    inner.Add("data.kcd", Bytes(WithImages(Source("Pneumonie_Hypoxie.kcf/data.kcd"), ImageList(prefix, 6))));
    for (int i = 0; i < 6; ++i) inner.Add("Images/" + prefix + std::to_string(i) + ".raw", Picture(192, 192, 7u * m + i));
    zip.Add("Machine" + std::to_string(m) + ".kcf", inner.Finish());
  }
  for (int i = 0; i < 24; ++i) zip.Add("Images/Fall_" + std::to_string(i), Picture(192, 192, 1000u + i));
  return zip.Finish();
}

const ByteArray& Archive(int which) {
  static const ByteArray shipped = ReadFile(std::string(NA_SOURCE_ASSETS) + "/CaseFiles/Pneumonie.kxc");
  static const ByteArray large = LargeArchive();
  return which == 0 ? shipped : large;
}

// The stored bytes of every entry, nested archives' entries included, as
// the peer inflates them.
struct Stored {
  ByteArray data;
  std::uint64_t size;
  std::uint16_t method;
};

void Collect(const platform::ZipArchive& zip, std::vector<Stored>& out) {
  for (const auto& e : zip.Entries()) {
    out.push_back({zip.ReadCompressed(e), e.size, e.method});
    if (e.cleanName.ends_with(".kcf")) Collect(platform::ZipArchive::OpenBytes(zip.Read(e)), out);
  }
}

const std::vector<Stored>& Entries(int which) {
  static std::vector<Stored> tables[2];
  if (tables[which].empty()) Collect(platform::ZipArchive::OpenBytes(Archive(which)), tables[which]);
  return tables[which];
}

// zlib's raw inflate of every entry into a buffer of its size.
std::size_t InflateAll(const std::vector<Stored>& entries, ByteArray& buffer) {
  std::size_t total = 0;
  for (const auto& e : entries) {
    buffer.resize(static_cast<std::size_t>(e.size));
    if (e.method == 0) {
      std::memcpy(buffer.data(), e.data.data(), e.data.size());
    } else {
      z_stream z{};
      if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2");
      z.next_in = const_cast<Bytef*>(e.data.data());
      z.avail_in = static_cast<uInt>(e.data.size());
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      const int rc = inflate(&z, Z_FINISH);
      inflateEnd(&z);
      if (rc != Z_STREAM_END) throw std::runtime_error("inflate");
    }
    total += buffer.size();
  }
  return total;
}

const char* Label(int which) { return which == 0 ? "shipped" : "large"; }

void BM_Decode(benchmark::State& state) {
  const ByteArray& archive = Archive(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CaseLoader::GetCaseDataFromBytes(archive));
  state.SetLabel(Label(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * archive.size()));
}
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Inflate(benchmark::State& state) {
  const auto& entries = Entries(static_cast<int>(state.range(0)));
  ByteArray buffer;
  for (auto _ : state) benchmark::DoNotOptimize(InflateAll(entries, buffer));
  state.SetLabel(Label(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Inflate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Both in each iteration; "ratio" = decoding / bare inflate.
void BM_DecodeVsInflate(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int which = static_cast<int>(state.range(0));
  const ByteArray& archive = Archive(which);
  const auto& entries = Entries(which);
  ByteArray buffer;
  Clock::duration decode{}, inflate{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(CaseLoader::GetCaseDataFromBytes(archive));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(InflateAll(entries, buffer));
    auto t2 = Clock::now();
    decode += t1 - t0;
    inflate += t2 - t1;
  }
  state.SetLabel(Label(which));
  state.counters["archive_kB"] = static_cast<double>(archive.size()) / 1e3;
  state.counters["decodes_per_s"] =
      decode.count() ? static_cast<double>(state.iterations()) / std::chrono::duration<double>(decode).count() : 0;
  state.counters["ratio"] = inflate.count() ? static_cast<double>(decode.count()) / static_cast<double>(inflate.count()) : 0;
}
BENCHMARK(BM_DecodeVsInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Prints every run and remembers the median "ratio" of the large archive's
// paired run.
class RatioReporter : public bench::RateReporter {
public:
  double largeRatio = 0;
  void ReportRuns(const std::vector<Run>& runs) override {
    bench::RateReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.run_name.function_name != "BM_DecodeVsInflate" || r.run_name.args != "1") continue;
      const auto it = r.counters.find("ratio");
      if (it == r.counters.end()) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (median || (r.run_type == Run::RT_Iteration && largeRatio == 0)) largeRatio = it->second.value;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.largeRatio > 0) {
    std::printf("\nLarge archive: decode / bare inflate %.2f (median of the paired runs)\n", reporter.largeRatio);
    bench::PrintGoal("large case archive decode", reporter.largeRatio, 1.4);
  }
  return 0;
}
