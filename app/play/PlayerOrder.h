#pragma once

// The player's orders at a bed (question, examination, treatment, lab, drug,
// diagnosis, transfer), their command-line form "<second>:<kind>:<id>" and
// the course files that hold one order a line.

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
  Transfer,     // the patient is sent to a destination of the catalogue
};

// The word of a kind on the command line: "exam", "treat", "lab", "drug",
// "ask", "diag".
const char* OrderKindWord(OrderKind kind);

// One order of the player at a game second.
struct PlayerOrder {
  int second = 0;
  OrderKind kind = OrderKind::Examination;
  // The catalogue id: examination, treatment, lab value or profile, drug
  // treatment, question, diagnosis or transfer destination.
  std::string id;
};

// Reads "<second>:<kind>:<id>" (kind as OrderKindWord); none when the text
// is not of that form.
std::optional<PlayerOrder> ParseOrder(std::string_view text);

// "<second>:<kind>:<id>".
std::string ToString(const PlayerOrder& order);

// Reads a course: one order a line in the form ParseOrder reads (a line may
// end in "\r"); empty lines and lines starting with "#" are skipped. The
// first line of another form fails with platform::FormatException
// "<shownName>:<line>: not an order: <text>".
std::vector<PlayerOrder> ParseCourse(std::string_view text, const std::string& shownName);

// The file of a case's course under the content folder: "courses/<case>.txt".
std::string CourseFile(const std::string& caseName);

// Reads the course of the case from the content folder; none when the case
// has no course file. A course file that cannot be read fails with
// platform::IOException, one that does not read with ParseCourse's error;
// both name the file from the content folder.
std::vector<PlayerOrder> ReadCourse(const std::string& contentFolder, const std::string& caseName);

}  // namespace play
