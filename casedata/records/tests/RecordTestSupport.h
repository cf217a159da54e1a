#pragma once

// Test helpers for the records: a recorder of one record's change notices,
// and the name record the patient set-up tests give their patients.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/PropertyChangedNotificationInterceptor.h"
#include "casedata/base/tests/NotificationTestSupport.h"
#include "casedata/records/GameDataEntries.h"

namespace casedata_test {

// Collects the change notices of one record while it lives: switches the
// notification interceptor on (the reset hook switches it off again before
// the next test) and subscribes to the record.
class NoticeRecorder {
public:
  explicit NoticeRecorder(INotifyPropertyChanged& record) : m_record(record) {
    PropertyChangedNotificationInterceptor::SetEnabled(true);
    m_token = record.SubscribePropertyChanged(
        [this](INotifyPropertyChanged&, std::string_view name) { m_names.emplace_back(name); });
  }
  ~NoticeRecorder() { m_record.UnsubscribePropertyChanged(m_token); }
  NoticeRecorder(const NoticeRecorder&) = delete;
  NoticeRecorder& operator=(const NoticeRecorder&) = delete;

  const std::vector<std::string>& Names() const { return m_names; }
  void Clear() { m_names.clear(); }

private:
  INotifyPropertyChanged& m_record;
  PropertyChangedToken m_token = 0;
  std::vector<std::string> m_names;
};

// A patient's name: Erika Muster, female.
inline Ptr<PatientNameData> PatientName() {
  auto n = std::make_shared<PatientNameData>();
  n->SetFirstName("Erika");
  n->SetLastName("Muster");
  n->SetGender(Genders::Female);
  return n;
}

}  // namespace casedata_test
