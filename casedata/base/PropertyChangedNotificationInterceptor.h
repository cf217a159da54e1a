#pragma once

// The program-wide switch that decides whether the case records' change
// notifications go anywhere.

#include <atomic>
#include <functional>
#include <string_view>
#include <utility>

class INotifyPropertyChanged;

// The one program-wide switch that decides whether change notifications of
// the case records and their lists go anywhere.
//
// Every notification passes through Intercept. While Enabled is false (the
// start value; nothing in the game sets it) it stops there, so a
// change-notified setter only compares and assigns. While it is true, the
// notification marks ProtertyHasChanged and runs its action (a record's
// InnerOnPropertyChanged, which raises the record's PropertyChanged).
class PropertyChangedNotificationInterceptor {
public:
  // Whether notifications pass. Starts false.
  static bool Enabled() { return s_enabled.load(); }
  // Writes the trace line ":::...PROPERTYCHANGEDNOTIFICATIONS enabled =: "
  // + "True"/"False" + ":::..." through platform::Trace, then stores the value.
  static void SetEnabled(bool value);

  // Set to true by every notification that passes while Enabled is true;
  // never cleared by the library (whoever reads it writes it back). The
  // name's spelling is the interface's own; do not correct it.
  static inline std::atomic<bool> ProtertyHasChanged{false};

  // When Enabled: sets ProtertyHasChanged, tells the pass observer (if any)
  // and runs the action. When not: does nothing. target and propertyName
  // play no further part.
  template <class Action>
  static void Intercept(INotifyPropertyChanged* target, Action&& onPropertyChangedAction,
                        std::string_view propertyName) {
    if (!s_enabled.load(std::memory_order_relaxed)) return;
    ProtertyHasChanged = true;
    NotePass(target, propertyName);
    std::forward<Action>(onPropertyChangedAction)();
  }

  // Diagnostics: a function called with the target and name of every
  // notification that passes (before its action runs). Returns the previous
  // observer; an empty one removes it. Tools and tests use it to see
  // reports that reach no subscriber, such as those of a list's own
  // forwarding handler.
  using PassObserver = std::function<void(INotifyPropertyChanged* target, std::string_view propertyName)>;
  static PassObserver SetPassObserver(PassObserver observer);

private:
  static void NotePass(INotifyPropertyChanged* target, std::string_view propertyName);

  static inline std::atomic<bool> s_enabled{false};
};
