/*
 * Holds the outcome of an action with its points, pictures and text, and converts between
 * category/value pairs and one flat text. In that text a colon ends the category and a tilde ends
 * the entry. CreateCategorisedResult writes the form and GetCategorisedResult reads it back, also
 * accepting looser text in which categories are missing.
 */
#include "casedata/records/ActionResult.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

void PointsData::Describe(platform::TypeModule& m) {
  m.Class<PointsData>("PointsData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Points", &PointsData::Points, &PointsData::SetPoints);
}

ActionResult::ActionResult() : m_points(std::make_shared<PointsData>()) {}

// Delegates to the default constructor first, so a result made from text also gets its own
// PointsData.
ActionResult::ActionResult(Str text) : ActionResult() { SetText(std::move(text)); }

// A list handed to a setter always counts as a change (lists compare by
// identity); an empty one needs no list of the record's own to read empty.
void ActionResult::SetImages(NotifierList<Str> value) {
  // The count has to be taken before the list is moved from on the next line.
  const bool empty = value.Count() == 0;
  m_images.Assign(std::move(value), empty);
  OnPropertyChanged("Images");
}

void ActionResult::SetImageData(SerializableDictionary<std::string, platform::ByteArray> value) {
  const bool empty = value.Count() == 0;
  m_imageData.Assign(std::move(value), empty);
  OnPropertyChanged("ImageData");
}

// The pairs (Blut, ok) and (Puls, 70) become "Blut: ok~", a line feed, then "Puls: 70~". The line
// feed goes before an entry only when something is already written, so the text neither starts nor
// ends with one.
std::string ActionResult::CreateCategorisedResult(const std::vector<Category>& categories) {
  std::string out;
  for (const Category& pair : categories) {
    if (!pair) continue;  // a missing pair has nothing to write
    if (!out.empty()) out += '\n';
    out += platform::Concat(pair->First(), ": ", pair->Second(), "~");
  }
  return out;
}

namespace {

// Trim of surrounding white space, then of line feeds, carriage returns and
// tabs (the first already removes them; kept as the text format says).
std::string TrimValue(std::string_view s) {
  std::string v = platform::Trim(s);
  std::size_t begin = 0, end = v.size();
  auto control = [](char c) { return c == '\n' || c == '\r' || c == '\t'; };
  while (begin < end && control(v[begin])) ++begin;
  while (end > begin && control(v[end - 1])) --end;
  return v.substr(begin, end - begin);
}

}  // namespace

// A piece without a colon keeps the category of the piece before it, or "Ergebnis" at the start.
// "gut~Blut: ok~normal" gives (Ergebnis, gut), (Blut, ok) and (Blut, normal).
std::vector<ActionResult::Category> ActionResult::GetCategorisedResult(const Str& result) {
  std::vector<Category> out;
  std::string category = "Ergebnis";
  for (const std::string& piece : platform::Split(platform::TextOf(result), '~')) {
    if (piece.empty()) continue;
    std::string_view value = piece;
    // Only the first colon separates, so "Zeit: 10:30" keeps "10:30" as its value.
    const std::size_t colon = piece.find(':');
    if (colon != std::string::npos) {
      // Trimming also removes the line feed that the writer puts between entries, which lands at
      // the front of the next category.
      category = platform::Trim(std::string_view(piece).substr(0, colon));
      value = std::string_view(piece).substr(colon + 1);
    }
    std::string trimmed = TrimValue(value);
    // The pair is dropped but its category stays in force: "Blut:~ok" gives (Blut, ok).
    if (trimmed.empty()) continue;
    out.push_back(Tuple<Str, Str>::New(category, std::move(trimmed)));
  }
  return out;
}

void ActionResult::Describe(platform::TypeModule& m) {
  using Images = const NotifierList<Str>& (ActionResult::*)() const;
  using ImageBytes = const SerializableDictionary<std::string, platform::ByteArray>& (ActionResult::*)() const;
  // The casts pick the getters that return a const reference, matching the aliases above.
  // XmlIgnore follows ImageData and so concerns that property alone; Text after it is not
  // affected.
  m.Class<ActionResult>("ActionResult")
      .Namespace(casedata_base::kDataNamespace)
      .Field("URLs", &ActionResult::URLs)
      .Property("ActionID", &ActionResult::ActionID, &ActionResult::SetActionID)
      .Property("DefaultScore", &ActionResult::DefaultScore, &ActionResult::SetDefaultScore)
      .Property("Points", &ActionResult::Points, &ActionResult::SetPoints)
      .Property("Images", static_cast<Images>(&ActionResult::Images), &ActionResult::SetImages)
      .Property("ImageData", static_cast<ImageBytes>(&ActionResult::ImageData), &ActionResult::SetImageData)
      .XmlIgnore()
      .Property("Text", &ActionResult::Text, &ActionResult::SetText);
}
