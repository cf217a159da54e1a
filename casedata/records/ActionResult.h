#pragma once

// What an action shows and scores when performed in a state, with the points
// of a result or question.

#include <string>
#include <vector>

#include "casedata/base/NotifierList.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/base/SerializableDictionary.h"
#include "casedata/base/SharedText.h"
#include "casedata/base/Tuple.h"
#include "casedata/records/ActionInterfaces.h"
#include "casedata/records/MadeOnWrite.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/TypeRegistry.h"

// The points of a result or a question (change-notified).
class PointsData : public NotifyingRecord {
public:
  PointsData() = default;
  ~PointsData() override = default;

  int Points() const { return m_points; }
  void SetPoints(int value) { SetAndNotify(m_points, value, "Points"); }

  static void Describe(platform::TypeModule& m);

private:
  int m_points = 0;
};

// What an action shows and scores when it is performed in a state; matched
// to an action, question, lab value, diagnosis or transfer by ActionID.
// Change-notified; URLs is a public field. ActionID and Text are shared
// texts: the results every patient is given hold them once.
class ActionResult : public NotifyingRecord {
public:
  // One (category, text) pair of a categorised text.
  using Category = Ptr<Tuple<Str, Str>>;

  // Links carried with the result (stored and copied; the game reads none).
  SerializableDictionary<std::string, Str> URLs;

  // DefaultScore Wrong, a new PointsData, no images, no text.
  ActionResult();
  // The same defaults, then Text.
  explicit ActionResult(Str text);
  ~ActionResult() override = default;

  const Str& ActionID() const { return m_actionID.Get(); }
  void SetActionID(Str value) { WriteText(m_actionID, std::move(value), "ActionID"); }
  Correctness DefaultScore() const { return m_defaultScore; }
  void SetDefaultScore(Correctness value) { SetAndNotify(m_defaultScore, value, "DefaultScore"); }
  const Ptr<PointsData>& Points() const { return m_points; }
  void SetPoints(Ptr<PointsData> value) { SetAndNotify(m_points, std::move(value), "Points"); }
  // Ids of the result's images in the case archive. Most results have
  // none: the list is made on the first mutable access or non-empty set.
  const NotifierList<Str>& Images() const { return m_images.Read(); }
  NotifierList<Str>& Images() { return m_images.Write(); }
  void SetImages(NotifierList<Str> value);
  // Image bytes by id at run time (not stored); made as Images is.
  const SerializableDictionary<std::string, platform::ByteArray>& ImageData() const { return m_imageData.Read(); }
  SerializableDictionary<std::string, platform::ByteArray>& ImageData() { return m_imageData.Write(); }
  void SetImageData(SerializableDictionary<std::string, platform::ByteArray> value);
  // The result text; may be categorised and may hold text templates.
  const Str& Text() const { return m_text.Get(); }
  void SetText(Str value) { WriteText(m_text, std::move(value), "Text"); }

  // The categorised text of the pairs: each as category, ": ", text and "~",
  // joined with "\n" (no line break at the end). Null parts add nothing.
  static std::string CreateCategorisedResult(const std::vector<Category>& categories);
  // The pairs of a categorised text in text order: the text is cut at every
  // "~" (empty pieces dropped); a piece with a ":" sets the current category
  // (the part before the first ":", trimmed) and its value is the rest; a
  // piece without one keeps the current category ("Ergebnis" at first).
  // Values are trimmed; an empty value adds no pair. Null reads as empty.
  static std::vector<Category> GetCategorisedResult(const Str& result);

  static void Describe(platform::TypeModule& m);

private:
  // The change-notified write of a text: an equal text changes nothing.
  void WriteText(SharedText& field, Str value, std::string_view propertyName) {
    if (field.Assign(std::move(value))) OnPropertyChanged(propertyName);
  }

  SharedText m_actionID;
  Correctness m_defaultScore = Correctness::Wrong;
  Ptr<PointsData> m_points;
  casedata_detail::MadeOnWrite<NotifierList<Str>> m_images;
  casedata_detail::MadeOnWrite<SerializableDictionary<std::string, platform::ByteArray>> m_imageData;
  SharedText m_text;
};
