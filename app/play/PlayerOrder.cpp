#include "app/play/PlayerOrder.h"

#include "platform/core/Numbers.h"

namespace play {

namespace {

constexpr struct {
  OrderKind kind;
  const char* word;
} kWords[] = {{OrderKind::Examination, "exam"}, {OrderKind::Treatment, "treat"}, {OrderKind::Lab, "lab"},
              {OrderKind::Drug, "drug"},        {OrderKind::Question, "ask"},    {OrderKind::Diagnosis, "diag"}};

}  // namespace

const char* OrderKindWord(OrderKind kind) {
  for (const auto& w : kWords)
    if (w.kind == kind) return w.word;
  return "?";
}

std::optional<PlayerOrder> ParseOrder(std::string_view text) {
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto when = platform::num::ParseInt32(text.substr(0, first));
  if (!when.ok() || when.value < 0) return std::nullopt;
  const std::string_view word = text.substr(first + 1, second - first - 1);
  const std::string_view id = text.substr(second + 1);
  if (id.empty()) return std::nullopt;
  for (const auto& w : kWords) {
    if (word == w.word) return PlayerOrder{when.value, w.kind, std::string(id)};
  }
  return std::nullopt;
}

std::string ToString(const PlayerOrder& order) {
  return std::to_string(order.second) + ":" + OrderKindWord(order.kind) + ":" + order.id;
}

}  // namespace play
