#pragma once

// The player's orders at a bed (examination, treatment, lab, drug, question,
// diagnosis) and their command-line form "<second>:<kind>:<id>".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace play {

// What the player does to the patient at a bed.
enum class OrderKind {
  Examination,  // an examination or consult is performed to the end
  Treatment,    // a treatment without drug is performed to the end
  Lab,          // a lab value or lab profile is ordered and comes back
  Drug,         // a drug treatment is given (its doses are filed)
  Question,     // an anamnesis question is asked
  Diagnosis,    // a main diagnosis is stated
};

// The word of a kind on the command line: "exam", "treat", "lab", "drug",
// "ask", "diag".
const char* OrderKindWord(OrderKind kind);

// One order of the player at a game second.
struct PlayerOrder {
  int second = 0;
  OrderKind kind = OrderKind::Examination;
  // The catalogue id: examination, treatment, lab value or profile, drug
  // treatment, question or diagnosis.
  std::string id;
};

// Reads "<second>:<kind>:<id>" (kind as OrderKindWord); none when the text
// is not of that form.
std::optional<PlayerOrder> ParseOrder(std::string_view text);

// "<second>:<kind>:<id>".
std::string ToString(const PlayerOrder& order);

}  // namespace play
