/*
 * Checks the hospital level from its JSON text to the finished scene. The first half feeds
 * ReadHospitalLevel small levels held as text: a base level is extended by helper functions and
 * changed by table rows, and each fault must give one exact message with file, line and column.
 * The second half builds the shipped level with LoadHospitalLevel and checks its objects, links,
 * tags and ids, and the walkable ways between them. Building only creates the objects, so tests
 * that need started components run frames afterwards. Saving and loading rely on ids that come
 * from the file, which is why two builds are compared and a save is loaded onto a fresh build.
 */
#include "hospital/HospitalLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>
#include <map>
#include <string>
#include <vector>

#include "baselib/GameStates.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "characters/MoveTarget.h"
#include "game/core/Clickable.h"
#include "hospital/AmbulanceWaitingRoom.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BrokenFixture.h"
#include "hospital/ChillRoom.h"
#include "hospital/CrowdManager.h"
#include "hospital/ExternalRoom.h"
#include "hospital/ExternalRoomManager.h"
#include "hospital/ExternalRoomProviders.h"
#include "hospital/FileCabinet.h"
#include "hospital/Fixture.h"
#include "hospital/IdleTargetManager.h"
#include "hospital/IncidentManager.h"
#include "hospital/MadNurses.h"
#include "hospital/OverviewMonitor.h"
#include "hospital/Pissior.h"
#include "hospital/Reception.h"
#include "hospital/Sideboard.h"
#include "hospital/SleepingBedInteraction.h"
#include "hospital/Sink.h"
#include "hospital/VendingMachine.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientSpawnManager.h"
#include "hospital/Seat.h"
#include "hospital/ShockRoom.h"
#include "hospital/TreatmentRoom.h"
#include "hospital/WaitingRoom.h"
#include "hospital/tests/HospitalSceneSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/Animator.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshPath.h"
#include "platform/testing/FileText.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestSupport.h"

namespace {

using platform::engine::GameObject;
using platform::engine::Vector3;
using platform::engine::Transform;

// The smallest level the reader accepts: a waiting room, a treatment room
// with one spot, the exit and the two places the porter needs.
const std::string kSmallLevel = R"({
  "navmesh": "Hospital/Hospital.obj",
  "rooms": [
    { "id": "w", "name": "Wait", "kind": "WaitingRoom", "roomName": "Warten", "at": [0, 0], "size": [4, 4] },
    { "id": "t", "name": "Treat", "kind": "TreatmentRoom", "roomName": "Behandlung", "at": [8, 0], "size": [4, 4],
      "spots": [ { "id": "s", "bedName": "Bett 1", "at": [8, 0], "backUp": [8, 1.5] } ] },
    { "id": "x", "name": "Exit", "kind": "Exit", "roomName": "Ausgang", "tag": "Rooms/Exit", "at": [12, 0], "size": [2, 2] }
  ],
  "places": [
    { "id": "e", "name": "ExternalRoom", "tag": "ExternalRoom", "at": [4, 4] },
    { "id": "st", "name": "Stations", "at": [0, 4] }
  ]
})";

// Changes the first occurrence only and works on its own copy of the text. A pattern that does not
// occur is a test failure, so a row cannot pass unnoticed on an unchanged level after the base
// text has been edited.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// "line:column" of the first occurrence of what in text (columns count
// characters).
std::string PositionOf(const std::string& text, const std::string& what) {
  // The search starts at the beginning, so what has to be long enough to make its first occurrence
  // the intended one.
  const std::size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  int line = 1;
  int column = 1;
  // The second bound matters when what was not found: at is then the largest possible value and
  // the loop ends with the text.
  for (std::size_t i = 0; i < at && i < text.size(); ++i) {
    // The cast keeps the bit test below independent of whether char is signed.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. An "ä" is the
      // two bytes C3 A4; C3 moves the column on and A4 does not.
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

// Gives the reader's message, or "no error" when the text is accepted, so a fault that goes
// unnoticed shows as a readable difference. Exceptions of other types are not caught and fail the
// test by themselves.
std::string ErrorOf(const std::string& text) {
  try {
    ReadHospitalLevel(text);
  } catch (const platform::FormatException& e) {
    return e.MessageText();
  }
  return "no error";
}

// One kind of fault: the change to a level, where the error points (the
// first occurrence of `at` in the changed text) and its cause.
struct FaultRow {
  const char* what;
  // The text to look for and what takes its place. The first occurrence in the level is the one
  // that changes.
  std::string from, to;
  // Longer than the faulty token where that token occurs earlier too. For the duplicate id it is
  // "w" together with the name "Treat", because "w" alone would be found at the waiting room.
  std::string at;
  std::string cause;
};

// Checks a table of faults against one level. The expected message is put together from the fixed
// file name, the position computed from the changed text and the cause, so no row has to carry
// line and column numbers.
void ExpectFaults(const std::string& level, const std::vector<FaultRow>& rows) {
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row starts from the unchanged level, so faults do not add up from row to row.
    const std::string text = Replaced(level, row.from, row.to);
    // The whole message is compared, so a right cause at a wrong position fails as well.
    EXPECT_EQ(ErrorOf(text), "Hospital/Hospital.json:" + PositionOf(text, row.at) + ": " + row.cause);
  }
}

// The base level has to be read without a fault, since the fault tables below rely on their one
// change being the only thing wrong with it.
TEST(HospitalLevelReadTest, TheSmallLevelIsRead) {
  const HospitalLevelInfo info = ReadHospitalLevel(kSmallLevel);
  EXPECT_EQ(info.navmesh, "Hospital/Hospital.obj");
  ASSERT_EQ(info.rooms.size(), 3u);
  EXPECT_EQ(info.rooms[1].kind, RoomTypes::TreatmentRoom);
  ASSERT_EQ(info.rooms[1].spots.size(), 1u);
  // The reference points into info, which lives until the end of the test.
  const LevelSpotInfo& spot = info.rooms[1].spots[0];
  EXPECT_EQ(spot.bedName, "Bett 1");
  // A point is written as [x, z]: the second number of [8, 1.5] ends up in z.
  EXPECT_FLOAT_EQ(spot.backUp.z, 1.5f);
  // Defaults of what the file leaves out.
  EXPECT_FLOAT_EQ(spot.facing.z, 1.0f);
  // These values are not in the text; the reader fills them in.
  EXPECT_FLOAT_EQ(spot.stopBackupDistance, 0.2f);
  EXPECT_FLOAT_EQ(spot.alignDistance, 0.3f);
  // A spot has no bed unless the file says so.
  EXPECT_FALSE(spot.bed);
  EXPECT_EQ(info.places[0].tag, "ExternalRoom");
}

// One row per kind of fault of the small level.
TEST(HospitalLevelReadTest, EachFaultIsOneErrorWithFileLineAndColumn) {
  // The position follows the kind of fault. A wrong value is marked at the value, an unknown key
  // at the key, a duplicate at its second use, and a missing key at the opening brace of the
  // object that lacks it. What the level as a whole lacks is marked at its first brace, 1:1. For
  // the spot outside its room, "Treat" stands at [8, 0] with size [4, 4] and so reaches from -2 to
  // 2 in z: 1.5 is inside and 2.5 is not.
  ExpectFaults(kSmallLevel, {
      {"not JSON", "\"at\": [0, 0]", "\"at\": [0 7]", "7]", "',' or ']' was expected, found '7'"},
      {"text cut short", "\"Stations\", \"at\": [0, 4] }\n  ]\n}", "\"Stations", "\"Stations",
       "the text in double quotes is not closed"},
      {"after the document", "\n  ]\n}", "\n  ]\n} @", "@", "text after the end of the document"},
      {"key twice", "\"at\": [0, 0]", "\"at\": [0, 0], \"at\": [1, 1]", "\"at\": [1, 1]",
       "the key \"at\" is given twice"},
      {"not UTF-8", "\"Warten\"", "\"W\xFFrten\"", "\xFF", "the text is not UTF-8"},
      {"unknown key", "\"roomName\": \"Warten\"", "\"roomName\": \"Warten\", \"colour\": 1", "\"colour\"",
       "unknown key \"colour\" in a room"},
      {"unknown key at the top", "\"places\"", "\"floors\": [], \"places\"", "\"floors\"",
       "unknown key \"floors\" in the level"},
      {"wrong type", "\"roomName\": \"Warten\"", "\"roomName\": 5", "5,", "\"roomName\" must be a text, not a number"},
      {"wrong type of an entry", "{ \"id\": \"st\", \"name\": \"Stations\", \"at\": [0, 4] }", "7",
       "7\n", "a place must be an object, not a number"},
      {"flag not a flag", "\"backUp\": [8, 1.5] }", "\"backUp\": [8, 1.5], \"bed\": \"ja\" }", "\"ja\"",
       "\"bed\" must be true or false, not a text"},
      {"missing key", "\"kind\": \"WaitingRoom\", ", "", "{ \"id\": \"w\"", "a room needs the key \"kind\""},
      {"missing key at the top", "\"navmesh\": \"Hospital/Hospital.obj\",\n  ", "", "{\n",
       "the level needs the key \"navmesh\""},
      {"empty text", "\"roomName\": \"Warten\"", "\"roomName\": \"\"", "\"\",", "\"roomName\" must not be empty"},
      {"duplicate id", "\"id\": \"t\"", "\"id\": \"w\"", "\"w\", \"name\": \"Treat\"", "the id \"w\" is given twice"},
      {"duplicate name", "\"name\": \"Treat\"", "\"name\": \"Wait\"", "\"Wait\", \"kind\": \"TreatmentRoom\"",
       "the name \"Wait\" is given twice"},
      {"duplicate bed name", "\"backUp\": [8, 1.5] } ]",
       "\"backUp\": [8, 1.5] }, { \"id\": \"s2\", \"bedName\": \"Bett 1\", \"at\": [9, 0], \"backUp\": [9, 1.5] } ]",
       "\"Bett 1\", \"at\": [9", "the bed name \"Bett 1\" is given twice"},
      {"id with a slash", "\"id\": \"s\"", "\"id\": \"s/1\"", "\"s/1\"",
       "\"id\" may hold only letters, digits, '.', '_' and '-'"},
      {"unknown reference", "\"kind\": \"TreatmentRoom\"", "\"kind\": \"ShockRoom\", \"ambulancePos\": \"Nowhere\"",
       "\"Nowhere\"", "\"ambulancePos\" names no place \"Nowhere\""},
      {"shock room without its place", "\"kind\": \"TreatmentRoom\"", "\"kind\": \"ShockRoom\"",
       "{ \"id\": \"t\"", "a room needs the key \"ambulancePos\""},
      {"kind without a class", "\"kind\": \"TreatmentRoom\"", "\"kind\": \"Floor\"", "\"Floor\"",
       "\"kind\" \"Floor\" is none of WaitingRoom, TreatmentRoom, ShockRoom, RelaxaRoom, AmbulanceWaitingRoom and "
       "Exit"},
      {"second waiting room", "\"kind\": \"TreatmentRoom\"", "\"kind\": \"WaitingRoom\"",
       "\"WaitingRoom\", \"roomName\": \"Behandlung\"",
       "a second room of kind \"WaitingRoom\"; the level has one"},
      {"key of another kind", "\"spots\": [", "\"seats\": [], \"spots\": [", "\"seats\"",
       "\"seats\" belongs to a waiting room, not to a room of kind \"TreatmentRoom\""},
      {"number out of range", "\"backUp\": [8, 1.5] }", "\"backUp\": [8, 1.5], \"stopBackupDistance\": -1 }", "-1 }",
       "\"stopBackupDistance\" must lie between 0 and 100"},
      {"coordinate out of range", "\"at\": [4, 4]", "\"at\": [4, 1e9]", "1e9",
       "\"at\" must lie between -10000 and 10000"},
      {"tag not a text", "\"roomName\": \"Behandlung\"",
       "\"roomName\": \"Behandlung\", \"tags\": [\"Innere\", 2]", "2]",
       "\"tags\" must hold texts, not a number"},
      {"not a point", "\"at\": [8, 0], \"backUp\"", "\"at\": [8], \"backUp\"", "[8]",
       "\"at\" must be a list of two numbers [x, z]"},
      {"no facing", "\"at\": [0, 4]", "\"at\": [0, 4], \"facing\": [0, 0]", "[0, 0] }",
       "\"facing\" must not be [0, 0]"},
      {"spot outside its room", "\"backUp\": [8, 1.5]", "\"backUp\": [8, 2.5]", "[8, 2.5]",
       "\"backUp\" lies outside the room \"Treat\""},
      {"size not positive", "\"size\": [2, 2]", "\"size\": [2, 0]", "[2, 0]",
       "\"size\" must be greater than 0 both ways"},
      {"navmesh outside the content", "\"Hospital/Hospital.obj\"", "\"../Hospital.obj\"", "\"../",
       "\"navmesh\" must be a path inside the content folder, with '/'"},
      {"no place named Stations", "\"name\": \"Stations\"", "\"name\": \"Station\"", "{\n",
       "the level has no place named \"Stations\""},
      {"no exit tag", "\"tag\": \"Rooms/Exit\", ", "", "{\n", "the level has no place or exit tagged \"Rooms/Exit\""},
      {"no external room", "\"tag\": \"ExternalRoom\", ", "", "{\n",
       "the level has no place or exit tagged \"ExternalRoom\""},
      {"no waiting room", "\"kind\": \"WaitingRoom\"", "\"kind\": \"RelaxaRoom\"", "{\n",
       "the level has no room of kind \"WaitingRoom\""},
  });
}

// The small level with where patients arrive.
std::string WithArrivals() {
  // The pattern is the end of the list of places, which occurs once in the base level. The
  // arrivals follow it as a further key and refer to two places by their names.
  return Replaced(kSmallLevel, "\"at\": [0, 4] }\n  ]",
                  "\"at\": [0, 4] }\n  ],\n  \"arrivals\": { \"patientSpawnPos\": \"Stations\", "
                  "\"patientSpawnPosEmergency\": \"ExternalRoom\", \"moveTargetPatients\": \"Stations\", "
                  "\"ambulanceSpawnPos\": \"ExternalRoom\", \"timeBetweenSpawns\": 45 }");
}

TEST(HospitalLevelReadTest, TheArrivalsAreReadAndOptional) {
  // A level without arrivals is valid; the member is then empty instead of filled with defaults.
  EXPECT_FALSE(ReadHospitalLevel(kSmallLevel).arrivals.has_value());
  const HospitalLevelInfo info = ReadHospitalLevel(WithArrivals());
  // Asserted and not just expected, because the lines below reach into the optional.
  ASSERT_TRUE(info.arrivals.has_value());
  EXPECT_EQ(info.arrivals->patientSpawnPos, "Stations");
  EXPECT_EQ(info.arrivals->patientSpawnPosEmergency, "ExternalRoom");
  EXPECT_EQ(info.arrivals->moveTargetPatients, "Stations");
  EXPECT_EQ(info.arrivals->ambulanceSpawnPos, "ExternalRoom");
  EXPECT_EQ(info.arrivals->timeBetweenSpawns, 45);
}

TEST(HospitalLevelReadTest, EachFaultOfTheArrivalsIsOneErrorWithFileLineAndColumn) {
  // The references have to name places: "Treat" exists in the level, but as a room, and is refused
  // like a name that does not exist. The period has to be present, a number, whole and at least 1,
  // and a row breaks each of these rules in turn.
  ExpectFaults(WithArrivals(), {
      {"unknown place", "\"moveTargetPatients\": \"Stations\"", "\"moveTargetPatients\": \"Tresen\"", "\"Tresen\"",
       "\"moveTargetPatients\" names no place \"Tresen\""},
      {"room is no place", "\"ambulanceSpawnPos\": \"ExternalRoom\"", "\"ambulanceSpawnPos\": \"Treat\"",
       "\"Treat\", \"timeBetweenSpawns", "\"ambulanceSpawnPos\" names no place \"Treat\""},
      {"missing place", "\"patientSpawnPos\": \"Stations\", ", "", "{ \"patientSpawnPosEmergency",
       "the arrivals needs the key \"patientSpawnPos\""},
      {"missing period", ", \"timeBetweenSpawns\": 45", "", "{ \"patientSpawnPos",
       "the arrivals needs the key \"timeBetweenSpawns\""},
      {"period not whole", "\"timeBetweenSpawns\": 45", "\"timeBetweenSpawns\": 4.5", "4.5",
       "\"timeBetweenSpawns\" must be a whole number of seconds"},
      {"period zero", "\"timeBetweenSpawns\": 45", "\"timeBetweenSpawns\": 0", "0 }",
       "\"timeBetweenSpawns\" must lie between 1 and 86400"},
      {"period a text", "\"timeBetweenSpawns\": 45", "\"timeBetweenSpawns\": \"45\"", "\"45\"",
       "\"timeBetweenSpawns\" must be a number, not a text"},
      {"unknown key", "\"timeBetweenSpawns\": 45", "\"timeBetweenSpawns\": 45, \"maxWaiting\": 5", "\"maxWaiting\"",
       "unknown key \"maxWaiting\" in the arrivals"},
  });
  // Turning the object into a list needs a bracket at both ends, so this case takes two
  // replacements and does not fit a table row.
  const std::string list = Replaced(Replaced(WithArrivals(), "\"arrivals\": {", "\"arrivals\": [ {"), "45 }", "45 } ]");
  EXPECT_EQ(ErrorOf(list), "Hospital/Hospital.json:" + PositionOf(list, "[ { \"patientSpawnPos") +
                               ": the arrivals must be an object, not a list");
}

// The small level with a fixture in the waiting room and one outside, an
// external room, the incidents and the crowd.
std::string WithExtras() {
  // The pattern with the closing brace and comma fits only the waiting room: the treatment room
  // has the same size, but its spots follow. The snack machine at [-1, 1.5] lies inside the room,
  // which reaches from -2 to 2 both ways.
  std::string text = Replaced(kSmallLevel, "\"size\": [4, 4] },",
                              "\"size\": [4, 4],\n      \"seats\": [ { \"id\": \"seat\", \"name\": \"Sitz\", \"at\": [1, 1], "
                              "\"idleTags\": [\"Visitor\"] } ],\n"
                              "      \"fixtures\": [ { \"id\": \"f.snack\", \"name\": \"Snack\", \"kind\": \"VendingMachine\", "
                              "\"at\": [-1, 1.5], \"facing\": [1, 0], \"idleTags\": [\"Visitor\", \"MaleCrowdMemberTarget\"] } ] },");
  // The second replacement adds the parts that belong to no room. The crowd refers to "Spawn 1",
  // so the spawn list has to be there too.
  return Replaced(text, "\"at\": [0, 4] }\n  ]",
                  "\"at\": [0, 4] }\n  ],\n"
                  "  \"spawns\": [ { \"id\": \"sp\", \"name\": \"Spawn 1\", \"at\": [12, 2] } ],\n"
                  "  \"fixtures\": [ { \"id\": \"f.bed\", \"name\": \"Liege\", \"kind\": \"SleepingBed\", \"at\": [2, 6], "
                  "\"layAt\": [2, 6.5] } ],\n"
                  "  \"externalRooms\": [ { \"id\": \"ct\", \"name\": \"CT-Raum\", \"kind\": \"CT\", \"actionIds\": [\"EX_CT\"], "
                  "\"at\": [4, 8], \"facing\": [0, -1] } ],\n"
                  "  \"incidents\": { \"id\": \"inc\", \"minWaitMinutes\": 5, \"maxWaitMinutes\": 7, \"kinds\": [ "
                  "{ \"kind\": \"BrokenFixture\", \"probability\": 2 }, { \"kind\": \"DelayLabs\", \"probability\": 0.5 } ] },\n"
                  "  \"crowd\": { \"id\": \"crowd\", \"spawnPositions\": [\"Spawn 1\"], \"timeBetweenSpawns\": 30.5, "
                  "\"maxCrowdNumber\": 4, \"initialSpawnAmount\": 2, \"autoSpawn\": false }");
}

TEST(HospitalLevelReadTest, FixturesExternalRoomsIncidentsAndTheCrowdAreRead) {
  // The base level has none of these parts. Lists are then empty and single parts are unset.
  const HospitalLevelInfo plain = ReadHospitalLevel(kSmallLevel);
  EXPECT_TRUE(plain.fixtures.empty());
  EXPECT_TRUE(plain.externalRooms.empty());
  EXPECT_FALSE(plain.incidents.has_value());
  EXPECT_FALSE(plain.crowd.has_value());

  const HospitalLevelInfo info = ReadHospitalLevel(WithExtras());
  ASSERT_EQ(info.rooms[0].fixtures.size(), 1u);
  // A fixture written inside a room is found in that room's list; the one written at the top level
  // is checked in info.fixtures further down.
  const LevelFixtureInfo& snack = info.rooms[0].fixtures[0];
  EXPECT_EQ(snack.id, "f.snack");
  EXPECT_EQ(snack.kind, LevelFixtureKind::VendingMachine);
  EXPECT_EQ(snack.facing.x, 1.0f);
  // Both tags are kept, in the order of the file.
  EXPECT_EQ(snack.idleTags, (std::vector<std::string>{"Visitor", "MaleCrowdMemberTarget"}));
  EXPECT_EQ(info.rooms[0].seats[0].idleTags, std::vector<std::string>{"Visitor"});
  ASSERT_EQ(info.fixtures.size(), 1u);
  EXPECT_EQ(info.fixtures[0].kind, LevelFixtureKind::SleepingBed);
  // layAt is a point like the others, so [2, 6.5] gives a z of 6.5.
  EXPECT_EQ(info.fixtures[0].layAt.z, 6.5f);
  ASSERT_EQ(info.externalRooms.size(), 1u);
  EXPECT_EQ(info.externalRooms[0].kind, "CT");
  EXPECT_EQ(info.externalRooms[0].actionIds, std::vector<std::string>{"EX_CT"});
  EXPECT_EQ(info.externalRooms[0].facing.z, -1.0f);
  ASSERT_TRUE(info.incidents.has_value());
  EXPECT_EQ(info.incidents->minWaitMinutes, 5);
  EXPECT_EQ(info.incidents->maxWaitMinutes, 7);
  ASSERT_EQ(info.incidents->kinds.size(), 2u);
  // The kinds stay in file order: "DelayLabs" is the second entry in the text and has index 1
  // here.
  EXPECT_EQ(info.incidents->kinds[1].kind, "DelayLabs");
  EXPECT_EQ(info.incidents->kinds[1].probability, 0.5f);
  ASSERT_TRUE(info.crowd.has_value());
  EXPECT_EQ(info.crowd->spawnPositions, std::vector<std::string>{"Spawn 1"});
  // The crowd's period may be a fraction, while the arrivals accept only whole seconds.
  EXPECT_EQ(info.crowd->timeBetweenSpawns, 30.5f);
  EXPECT_EQ(info.crowd->maxCrowdNumber, 4);
  EXPECT_EQ(info.crowd->initialSpawnAmount, 2);
  // The text says false where the default is true, so this shows that the key is really read.
  EXPECT_FALSE(info.crowd->autoSpawn);
  // The crowd's left-out keys keep the manager's defaults.
  const HospitalLevelInfo defaults = ReadHospitalLevel(Replaced(
      WithExtras(), ", \"timeBetweenSpawns\": 30.5, \"maxCrowdNumber\": 4, \"initialSpawnAmount\": 2, \"autoSpawn\": false",
      ""));
  // Each default differs from the value in the extended text (60 and 30.5, 10 and 4, 5 and 2), so
  // a value left over from the text would be noticed.
  EXPECT_EQ(defaults.crowd->timeBetweenSpawns, 60.0f);
  EXPECT_EQ(defaults.crowd->maxCrowdNumber, 10);
  EXPECT_EQ(defaults.crowd->initialSpawnAmount, 5);
  EXPECT_TRUE(defaults.crowd->autoSpawn);
}

TEST(HospitalLevelReadTest, EachFaultOfTheNewPartsIsOneErrorWithFileLineAndColumn) {
  // Ids are unique across different kinds of object: the fixture renamed to "seat" clashes with a
  // seat. The snack machine moved to x -3 leaves its room, which ends at -2. A longest wait of 4
  // below the shortest of 5 is marked at the 4. "Stations" is a place of the level but no spawn
  // place, so the crowd may not use it, and the error marks that entry and not the list.
  ExpectFaults(WithExtras(), {
      {"unknown fixture kind", "\"kind\": \"VendingMachine\"", "\"kind\": \"Toaster\"", "\"Toaster\"",
       "\"kind\" \"Toaster\" is none of Sink, VendingMachine, Pissior, Sideboard, FileCabinet, Reception, "
       "OverviewMonitor and SleepingBed"},
      {"fixture outside its room", "\"at\": [-1, 1.5]", "\"at\": [-3, 1.5]", "[-3, 1.5]",
       "\"at\" lies outside the room \"Wait\""},
      {"fixture without id", "{ \"id\": \"f.snack\", ", "{ ", "{ \"name\": \"Snack\"", "a fixture needs the key \"id\""},
      {"fixture id twice", "\"id\": \"f.snack\"", "\"id\": \"seat\"", "\"seat\", \"name\": \"Snack\"",
       "the id \"seat\" is given twice"},
      {"fixture name twice", "\"name\": \"Liege\"", "\"name\": \"Snack\"", "\"Snack\", \"kind\": \"SleepingBed\"",
       "the name \"Snack\" is given twice"},
      {"idle tag no text", "\"idleTags\": [\"Visitor\", \"MaleCrowdMemberTarget\"]", "\"idleTags\": [\"Visitor\", 3]",
       "3]", "\"idleTags\" must hold texts, not a number"},
      {"idle tags no list", "\"idleTags\": [\"Visitor\"] }", "\"idleTags\": \"Visitor\" }", "\"Visitor\" }",
       "\"idleTags\" must be a list, not a text"},
      {"layAt on another kind", "\"facing\": [1, 0], \"idleTags\"", "\"facing\": [1, 0], \"layAt\": [0, 0], \"idleTags\"",
       "\"layAt\"", "\"layAt\" belongs to a fixture of kind \"SleepingBed\", not to one of kind \"VendingMachine\""},
      {"sleeping bed without layAt", ", \"layAt\": [2, 6.5]", "", "{ \"id\": \"f.bed\"",
       "a fixture needs the key \"layAt\""},
      {"unknown fixture key", "\"kind\": \"SleepingBed\",", "\"kind\": \"SleepingBed\", \"colour\": 1,", "\"colour\"",
       "unknown key \"colour\" in a fixture"},
      {"unknown external kind", "\"kind\": \"CT\"", "\"kind\": \"MRT\"", "\"MRT\"",
       "\"kind\" \"MRT\" is none of CT, XRay, Lung, Endoscopy and Ergometer"},
      {"external room without actions", "\"actionIds\": [\"EX_CT\"]", "\"actionIds\": []", "[], \"at\": [4, 8]",
       "\"actionIds\" must name at least one action"},
      {"external room missing actions", "\"actionIds\": [\"EX_CT\"], ", "", "{ \"id\": \"ct\"",
       "an external room needs the key \"actionIds\""},
      {"second ergometer room", "\"kind\": \"CT\", \"actionIds\": [\"EX_CT\"], \"at\": [4, 8], \"facing\": [0, -1] }",
       "\"kind\": \"Ergometer\", \"actionIds\": [\"E\"], \"at\": [4, 8] }, { \"id\": \"e2\", \"name\": \"E2\", "
       "\"kind\": \"Ergometer\", \"actionIds\": [\"E\"], \"at\": [6, 8] }",
       "\"Ergometer\", \"actionIds\": [\"E\"], \"at\": [6",
       "a second external room of kind \"Ergometer\"; the level has one"},
      {"wait not whole", "\"minWaitMinutes\": 5", "\"minWaitMinutes\": 5.5", "5.5", "\"minWaitMinutes\" must be a whole number"},
      {"wait zero", "\"minWaitMinutes\": 5", "\"minWaitMinutes\": 0", "0, \"maxWait",
       "\"minWaitMinutes\" must lie between 1 and 1440"},
      {"wait backwards", "\"maxWaitMinutes\": 7", "\"maxWaitMinutes\": 4", "4, \"kinds\"",
       "\"maxWaitMinutes\" must not lie below \"minWaitMinutes\""},
      {"missing wait", "\"minWaitMinutes\": 5, ", "", "{ \"id\": \"inc\"", "the incidents needs the key \"minWaitMinutes\""},
      {"unknown incident", "\"kind\": \"DelayLabs\"", "\"kind\": \"Flood\"", "\"Flood\"",
       "\"kind\" \"Flood\" is none of BrokenFixture, DelayLabs and MadNurses"},
      {"incident twice", "\"kind\": \"DelayLabs\"", "\"kind\": \"BrokenFixture\"", "\"BrokenFixture\", \"probability\": 0.5",
       "the incident \"BrokenFixture\" is given twice"},
      {"probability zero", "\"probability\": 0.5", "\"probability\": 0", "0 } ] }", "\"probability\" must be greater than 0"},
      {"no incident", "\"kinds\": [ { \"kind\": \"BrokenFixture\", \"probability\": 2 }, { \"kind\": \"DelayLabs\", "
       "\"probability\": 0.5 } ]", "\"kinds\": []", "[] }", "\"kinds\" must name at least one incident"},
      {"crowd spawn unknown", "\"spawnPositions\": [\"Spawn 1\"]", "\"spawnPositions\": [\"Spawn 1\", \"Stations\"]",
       "\"Stations\"]", "\"spawnPositions\" names no spawn place \"Stations\""},
      {"crowd without spawn", "\"spawnPositions\": [\"Spawn 1\"]", "\"spawnPositions\": []", "[], \"timeBetween",
       "\"spawnPositions\" must name a spawn place"},
      {"crowd period zero", "\"timeBetweenSpawns\": 30.5", "\"timeBetweenSpawns\": 0", "0, \"maxCrowd",
       "\"timeBetweenSpawns\" must be greater than 0"},
      {"crowd size negative", "\"maxCrowdNumber\": 4", "\"maxCrowdNumber\": -1", "-1, \"initial",
       "\"maxCrowdNumber\" must lie between 0 and 1000"},
      {"crowd flag a number", "\"autoSpawn\": false", "\"autoSpawn\": 0", "0 }", "\"autoSpawn\" must be true or false, not a number"},
      {"crowd unknown key", "\"autoSpawn\": false", "\"autoSpawn\": false, \"music\": true", "\"music\"",
       "unknown key \"music\" in the crowd"},
  });
}

// The small level with the ward's staff: two nurses, the triage nurse and
// the specialist manager.
std::string WithStaff() {
  // Only the first nurse has a "facing"; the second leaves it out so that the default can be
  // checked on the same text.
  return Replaced(kSmallLevel, "\"at\": [0, 4] }\n  ]",
                  "\"at\": [0, 4] }\n  ],\n"
                  "  \"staff\": {\n"
                  "    \"nurseManager\": { \"id\": \"staff.nurses\", \"nurses\": [ "
                  "{ \"id\": \"nurse.1\", \"at\": [1, 4], \"facing\": [1, 0] }, { \"id\": \"nurse.2\", \"at\": [2, 4] } ] },\n"
                  "    \"triage\": { \"id\": \"staff.triage\", \"at\": [3, 4], \"facing\": [-1, 0] },\n"
                  "    \"specialistManager\": { \"id\": \"staff.specialists\", \"spawnAt\": [12, 2], "
                  "\"facing\": [0, -1] }\n"
                  "  }");
}

TEST(HospitalLevelReadTest, TheStaffIsReadAndOptional) {
  // The base level, which has no staff, stays valid.
  EXPECT_FALSE(ReadHospitalLevel(kSmallLevel).staff.has_value());
  const HospitalLevelInfo info = ReadHospitalLevel(WithStaff());
  ASSERT_TRUE(info.staff.has_value());
  const LevelStaffInfo& staff = *info.staff;
  EXPECT_EQ(staff.nurseManagerId, "staff.nurses");
  // Asserted because the nurses are read by index below.
  ASSERT_EQ(staff.nurses.size(), 2u);
  EXPECT_EQ(staff.nurses[0].id, "nurse.1");
  EXPECT_FLOAT_EQ(staff.nurses[0].at.x, 1.0f);
  // The second number of a point is z, so [1, 4] gives x 1 and z 4.
  EXPECT_FLOAT_EQ(staff.nurses[0].at.z, 4.0f);
  EXPECT_FLOAT_EQ(staff.nurses[0].facing.x, 1.0f);
  EXPECT_EQ(staff.nurses[1].id, "nurse.2");
  // "facing" left out: +z.
  EXPECT_FLOAT_EQ(staff.nurses[1].facing.x, 0.0f);
  EXPECT_FLOAT_EQ(staff.nurses[1].facing.z, 1.0f);
  EXPECT_EQ(staff.specialistManagerId, "staff.specialists");
  // The specialist manager has "spawnAt" where a nurse has "at".
  EXPECT_FLOAT_EQ(staff.specialistSpawn.x, 12.0f);
  EXPECT_FLOAT_EQ(staff.specialistSpawn.z, 2.0f);
  EXPECT_FLOAT_EQ(staff.specialistFacing.z, -1.0f);
  // The triage nurse is an optional part of the staff, so its presence is asserted before its
  // members are read.
  ASSERT_TRUE(staff.triage.has_value());
  EXPECT_EQ(staff.triage->id, "staff.triage");
  EXPECT_FLOAT_EQ(staff.triage->at.x, 3.0f);
  EXPECT_FLOAT_EQ(staff.triage->at.z, 4.0f);
  EXPECT_FLOAT_EQ(staff.triage->facing.x, -1.0f);
  EXPECT_FLOAT_EQ(staff.triage->facing.z, 0.0f);
  // The triage nurse is optional; without "facing" it faces +z.
  const HospitalLevelInfo noTriage = ReadHospitalLevel(Replaced(
      WithStaff(), "    \"triage\": { \"id\": \"staff.triage\", \"at\": [3, 4], \"facing\": [-1, 0] },\n", ""));
  // The staff itself remains when one of its parts is cut out, and the nurses are still both
  // there.
  ASSERT_TRUE(noTriage.staff.has_value());
  EXPECT_FALSE(noTriage.staff->triage.has_value());
  EXPECT_EQ(noTriage.staff->nurses.size(), 2u);
  const HospitalLevelInfo unfaced =
      ReadHospitalLevel(Replaced(WithStaff(), "\"at\": [3, 4], \"facing\": [-1, 0] }", "\"at\": [3, 4] }"));
  // The changed text keeps the place and drops only the facing, so the default direction is all
  // that differs.
  ASSERT_TRUE(unfaced.staff->triage.has_value());
  EXPECT_FLOAT_EQ(unfaced.staff->triage->facing.x, 0.0f);
  EXPECT_FLOAT_EQ(unfaced.staff->triage->facing.z, 1.0f);
  // The specialist manager is optional.
  const HospitalLevelInfo nurses = ReadHospitalLevel(Replaced(
      WithStaff(), ",\n    \"specialistManager\": { \"id\": \"staff.specialists\", \"spawnAt\": [12, 2], "
                   "\"facing\": [0, -1] }",
      ""));
  ASSERT_TRUE(nurses.staff.has_value());
  // A left-out specialist manager shows as an empty id, unlike the triage nurse, whose member is
  // then unset.
  EXPECT_TRUE(nurses.staff->specialistManagerId.empty());
  EXPECT_EQ(nurses.staff->nurses.size(), 2u);
}

TEST(HospitalLevelReadTest, EachFaultOfTheStaffIsOneErrorWithFileLineAndColumn) {
  // Ids of the staff share one range with the rest of the level: "st" already belongs to the place
  // "Stations", and the triage nurse may not take a nurse's id. A nurse's place has to be a point,
  // so the name of a place is refused there. Several rows give a longer text to search for because
  // the short one occurs earlier, such as [0, 0], which is also the place of the waiting room.
  ExpectFaults(WithStaff(), {
      {"unknown key in the staff", "\"specialistManager\": {", "\"porters\": 2, \"specialistManager\": {",
       "\"porters\"", "unknown key \"porters\" in the staff"},
      {"unknown key in a nurse", "\"id\": \"nurse.2\",", "\"id\": \"nurse.2\", \"name\": \"Anna\",", "\"name\": \"Anna\"",
       "unknown key \"name\" in a nurse"},
      {"unknown key in the specialist manager", "\"spawnAt\": [12, 2],", "\"spawnAt\": [12, 2], \"at\": [1, 1],",
       "\"at\": [1, 1]", "unknown key \"at\" in the specialist manager"},
      {"no nurse manager", "\"nurseManager\": { \"id\": \"staff.nurses\", \"nurses\": [ "
       "{ \"id\": \"nurse.1\", \"at\": [1, 4], \"facing\": [1, 0] }, { \"id\": \"nurse.2\", \"at\": [2, 4] } ] },\n    ",
       "", "{\n    \"triage\"", "the staff needs the key \"nurseManager\""},
      {"no nurses", "\"nurses\": [ { \"id\": \"nurse.1\", \"at\": [1, 4], \"facing\": [1, 0] }, "
       "{ \"id\": \"nurse.2\", \"at\": [2, 4] } ]", "\"nurses\": []", "[] }",
       "\"nurses\" must name at least one nurse"},
      {"nurses left out", ", \"nurses\": [ { \"id\": \"nurse.1\", \"at\": [1, 4], \"facing\": [1, 0] }, "
       "{ \"id\": \"nurse.2\", \"at\": [2, 4] } ]", "", "{ \"id\": \"staff.nurses\"",
       "the nurse manager needs the key \"nurses\""},
      {"duplicate nurse id", "\"id\": \"nurse.2\"", "\"id\": \"nurse.1\"", "\"nurse.1\", \"at\": [2, 4]",
       "the id \"nurse.1\" is given twice"},
      {"staff id of a place", "\"id\": \"staff.specialists\"", "\"id\": \"st\"", "\"st\", \"spawnAt\"",
       "the id \"st\" is given twice"},
      {"nurse without place", "\"id\": \"nurse.2\", \"at\": [2, 4]", "\"id\": \"nurse.2\"",
       "{ \"id\": \"nurse.2\"", "a nurse needs the key \"at\""},
      {"specialists without spawn place", "\"spawnAt\": [12, 2], ", "", "{ \"id\": \"staff.specialists\"",
       "the specialist manager needs the key \"spawnAt\""},
      {"nurses not a list", "\"nurses\": [ { \"id\": \"nurse.1\", \"at\": [1, 4], \"facing\": [1, 0] }, "
       "{ \"id\": \"nurse.2\", \"at\": [2, 4] } ]", "\"nurses\": \"Anna\"", "\"Anna\"",
       "\"nurses\" must be a list, not a text"},
      {"nurse not an object", "{ \"id\": \"nurse.2\", \"at\": [2, 4] }", "\"nurse.2\"", "\"nurse.2\"",
       "a nurse must be an object, not a text"},
      {"nurse id not a text", "\"id\": \"nurse.2\"", "\"id\": 2", "2, \"at\": [2, 4]",
       "\"id\" must be a text, not a number"},
      {"nurse place not a point", "\"at\": [2, 4]", "\"at\": \"Stations\"", "\"Stations\" }",
       "\"at\" must be a list of two numbers [x, z]"},
      {"unknown key in the triage nurse", "\"id\": \"staff.triage\",", "\"id\": \"staff.triage\", \"name\": \"Eva\",",
       "\"name\": \"Eva\"", "unknown key \"name\" in the triage nurse"},
      {"triage nurse without place", "\"at\": [3, 4], \"facing\": [-1, 0] }", "\"facing\": [-1, 0] }",
       "{ \"id\": \"staff.triage\"", "the triage nurse needs the key \"at\""},
      {"triage nurse without id", "\"triage\": { \"id\": \"staff.triage\", ", "\"triage\": { ", "{ \"at\": [3, 4]",
       "the triage nurse needs the key \"id\""},
      {"triage nurse id of a nurse", "\"id\": \"staff.triage\"", "\"id\": \"nurse.1\"", "\"nurse.1\", \"at\": [3, 4]",
       "the id \"nurse.1\" is given twice"},
      {"triage nurse not an object", "{ \"id\": \"staff.triage\", \"at\": [3, 4], \"facing\": [-1, 0] }", "[3, 4]",
       "[3, 4],\n    \"specialistManager\"", "the triage nurse must be an object, not a list"},
      {"triage nurse facing nowhere", "\"at\": [3, 4], \"facing\": [-1, 0]", "\"at\": [3, 4], \"facing\": [0, 0]",
       "[0, 0] },\n    \"specialistManager\"", "\"facing\" must not be [0, 0]"},
      {"nurse facing nowhere", "\"facing\": [1, 0]", "\"facing\": [0, 0]", "[0, 0] }, { \"id\": \"nurse.2\"",
       "\"facing\" must not be [0, 0]"},
  });
  // The whole staff is replaced by a number here, so the text is built from the small level and
  // not from the one with staff.
  const std::string number = Replaced(kSmallLevel, "\"at\": [0, 4] }\n  ]", "\"at\": [0, 4] }\n  ],\n  \"staff\": 3");
  EXPECT_EQ(ErrorOf(number),
            "Hospital/Hospital.json:" + PositionOf(number, "3\n}") + ": the staff must be an object, not a number");
}

// The staff with two colleague doctors and the janitor.
std::string WithColleagues() {
  // Extends the level with staff after its last part, the specialist manager, so everything
  // checked for the staff is still in the text.
  return Replaced(WithStaff(), "\"facing\": [0, -1] }\n  }",
                  "\"facing\": [0, -1] },\n"
                  "    \"doctors\": [ { \"id\": \"doctor.1\", \"at\": [5, 4], \"facing\": [0, -1] }, "
                  "{ \"id\": \"doctor.2\", \"at\": [6, 4] } ],\n"
                  "    \"janitor\": { \"id\": \"staff.janitor\", \"at\": [7, 4], \"facing\": [1, 0] }\n"
                  "  }");
}

TEST(HospitalLevelReadTest, TheColleagueDoctorsAndTheJanitorAreReadAndOptional) {
  // The level with the other staff but without colleagues shows that both parts can be left out.
  const HospitalLevelInfo without = ReadHospitalLevel(WithStaff());
  ASSERT_TRUE(without.staff.has_value());
  EXPECT_TRUE(without.staff->doctors.empty());
  // Missing doctors are an empty list, while a missing janitor is an unset optional.
  EXPECT_FALSE(without.staff->janitor.has_value());

  const HospitalLevelInfo info = ReadHospitalLevel(WithColleagues());
  ASSERT_TRUE(info.staff.has_value());
  const LevelStaffInfo& staff = *info.staff;
  // Asserted because both entries are read by index below.
  ASSERT_EQ(staff.doctors.size(), 2u);
  EXPECT_EQ(staff.doctors[0].id, "doctor.1");
  EXPECT_FLOAT_EQ(staff.doctors[0].at.x, 5.0f);
  EXPECT_FLOAT_EQ(staff.doctors[0].at.z, 4.0f);
  EXPECT_FLOAT_EQ(staff.doctors[0].facing.x, 0.0f);
  EXPECT_FLOAT_EQ(staff.doctors[0].facing.z, -1.0f);
  // Without "facing" a doctor faces +z.
  EXPECT_EQ(staff.doctors[1].id, "doctor.2");
  EXPECT_FLOAT_EQ(staff.doctors[1].facing.x, 0.0f);
  EXPECT_FLOAT_EQ(staff.doctors[1].facing.z, 1.0f);
  ASSERT_TRUE(staff.janitor.has_value());
  EXPECT_EQ(staff.janitor->id, "staff.janitor");
  EXPECT_FLOAT_EQ(staff.janitor->at.x, 7.0f);
  // The janitor faces +x in the text, which differs from the default +z, so the value must have
  // been read.
  EXPECT_FLOAT_EQ(staff.janitor->facing.x, 1.0f);
  // The rest of the staff stays as it was.
  EXPECT_EQ(staff.nurses.size(), 2u);
  EXPECT_TRUE(staff.triage.has_value());
  // An empty list is no doctor.
  const HospitalLevelInfo none = ReadHospitalLevel(Replaced(
      WithColleagues(),
      "[ { \"id\": \"doctor.1\", \"at\": [5, 4], \"facing\": [0, -1] }, { \"id\": \"doctor.2\", \"at\": [6, 4] } ]",
      "[]"));
  ASSERT_TRUE(none.staff.has_value());
  // An empty list is accepted for the doctors, whereas the nurse manager has to name at least one
  // nurse.
  EXPECT_TRUE(none.staff->doctors.empty());
}

TEST(HospitalLevelReadTest, EachFaultOfTheColleaguesIsOneErrorWithFileLineAndColumn) {
  // The rules are those of the nurses: an id and a place are required, a facing must have a
  // direction, and ids may not repeat across the staff. The causes name the part concerned, "a
  // colleague doctor" or "the janitor", so that the message tells which object is wrong.
  ExpectFaults(WithColleagues(), {
      {"unknown key in a doctor", "\"id\": \"doctor.2\",", "\"id\": \"doctor.2\", \"name\": \"Ben\",",
       "\"name\": \"Ben\"", "unknown key \"name\" in a colleague doctor"},
      {"doctor without place", "\"id\": \"doctor.2\", \"at\": [6, 4]", "\"id\": \"doctor.2\"",
       "{ \"id\": \"doctor.2\"", "a colleague doctor needs the key \"at\""},
      {"doctor without id", "{ \"id\": \"doctor.2\", ", "{ ", "{ \"at\": [6, 4]",
       "a colleague doctor needs the key \"id\""},
      {"doctor id of a nurse", "\"id\": \"doctor.2\"", "\"id\": \"nurse.1\"", "\"nurse.1\", \"at\": [6, 4]",
       "the id \"nurse.1\" is given twice"},
      {"doctors not a list", "\"doctors\": [ { \"id\": \"doctor.1\", \"at\": [5, 4], \"facing\": [0, -1] }, "
       "{ \"id\": \"doctor.2\", \"at\": [6, 4] } ]", "\"doctors\": { \"id\": \"doctor.1\", \"at\": [5, 4] }",
       "{ \"id\": \"doctor.1\", \"at\": [5, 4] },\n    \"janitor\"", "\"doctors\" must be a list, not an object"},
      {"doctor not an object", "{ \"id\": \"doctor.2\", \"at\": [6, 4] }", "\"doctor.2\"", "\"doctor.2\" ]",
       "a colleague doctor must be an object, not a text"},
      {"doctor facing nowhere", "\"at\": [5, 4], \"facing\": [0, -1]", "\"at\": [5, 4], \"facing\": [0, 0]",
       "[0, 0] }, { \"id\": \"doctor.2\"", "\"facing\" must not be [0, 0]"},
      {"unknown key in the janitor", "\"id\": \"staff.janitor\",", "\"id\": \"staff.janitor\", \"tools\": 3,",
       "\"tools\": 3", "unknown key \"tools\" in the janitor"},
      {"janitor without place", "\"at\": [7, 4], \"facing\": [1, 0] }", "\"facing\": [1, 0] }",
       "{ \"id\": \"staff.janitor\"", "the janitor needs the key \"at\""},
      {"janitor without id", "\"janitor\": { \"id\": \"staff.janitor\", ", "\"janitor\": { ", "{ \"at\": [7, 4]",
       "the janitor needs the key \"id\""},
      {"janitor id of a doctor", "\"id\": \"staff.janitor\"", "\"id\": \"doctor.1\"", "\"doctor.1\", \"at\": [7, 4]",
       "the id \"doctor.1\" is given twice"},
      {"janitor a list", "{ \"id\": \"staff.janitor\", \"at\": [7, 4], \"facing\": [1, 0] }", "[7, 4]",
       "[7, 4]\n  }", "the janitor must be an object, not a list"},
  });
}

// The position is counted in lines and characters, whatever the bytes.
TEST(HospitalLevelReadTest, ColumnsCountCharactersNotBytes) {
  const std::string text = Replaced(kSmallLevel, "\"roomName\": \"Warten\"", "\"roomName\": \"Wärter\", \"x\": 1");
  EXPECT_EQ(ErrorOf(text), "Hospital/Hospital.json:4:79: unknown key \"x\" in a room");
  // A valid JSON document of the wrong type is marked at its first character.
  EXPECT_EQ(ErrorOf("[]"), "Hospital/Hospital.json:1:1: the level must be an object, not a list");
  // Even an empty text has a position, the very beginning.
  EXPECT_EQ(ErrorOf(""), "Hospital/Hospital.json:1:1: a value was expected, found the end of the text");
}

TEST(HospitalLevelReadTest, DeepNestingIsRefusedAtTheLevelTooDeep) {
  // The opening text is nine characters long and its brace is the first level. The 64th bracket is
  // therefore the 65th level and stands in column 9 + 64 = 73. The reader has to stop there and
  // not go on to the end of the 200 brackets.
  const std::string text = "{\"rooms\":" + std::string(200, '[');
  EXPECT_EQ(ErrorOf(text), "Hospital/Hospital.json:1:73: nested deeper than 64 levels");
}

// The shipped level, built into a scene with the ward's nurse pool.
class HospitalLevelTest : public hosptest::HospitalScene {
protected:
  void SetUp() override {
    HospitalScene::SetUp();
    // Saves made by these tests go into a temporary folder.
    UseTempSaveFolder("hospital-level");
  }

  // The game clock and the shipped level; nothing has started yet. The
  // scene has no patient models, so the crowd spawns nobody.
  static HospitalLevel Build() {
    GameObject::Create("TimeManager")->AddComponent<TimeManager>();
    HospitalLevel level = LoadHospitalLevel("assets");
    // The flag is changed before any frame has run, so the crowd manager has not started with the
    // file's value. A level without a crowd is left as it is.
    if (level.crowd) level.crowd->autoSpawn = false;
    return level;
  }

  // Every registered component's id by its object's name and class.
  static std::map<std::string, std::string> Ids() {
    std::map<std::string, std::string> ids;
    // One object can carry several components with an id, as the exit has its room and its
    // MoveTarget. The class name is therefore part of the key.
    for (UniqueID* u : UniqueIDManager::Instance()->GetUniqueIDComponents<UniqueID>())
      ids[u->Name() + " " + typeid(*u).name()] = u->ID;
    return ids;
  }

  // Forgets the running game: a new engine, registry and nurse pool.
  static void NewGame() {
    // The reset comes first; the content, the directory and the nurse pool are set up again after
    // it, so the next build finds them.
    platform::testing::RunResetHooks();
    chartest::RegisterMoveContent();
    Hospital::Directory::Reset();
    MakeWardPool();
  }

};

TEST_F(HospitalLevelTest, TheShippedLevelHasItsRoomsSpotsSeatsAndPlaces) {
  // The capture is opened before the build, so errors from building and from the first frame are
  // both seen.
  platform::LogCapture log;
  const HospitalLevel level = Build();
  Frames(1);
  // The text after the check is evaluated only on failure, when the list has a first entry.
  EXPECT_TRUE(log.Texts(platform::LogLevel::Error).empty()) << log.Texts(platform::LogLevel::Error).front();

  // The rooms are asserted because everything below reads through these handles.
  ASSERT_NE(level.waitingRoom.Get(), nullptr);
  ASSERT_EQ(level.treatmentRooms.size(), 2u);
  ASSERT_NE(level.shockRoom.Get(), nullptr);
  ASSERT_NE(level.ambulanceBay.Get(), nullptr);
  ASSERT_NE(level.chillRoom.Get(), nullptr);
  ASSERT_NE(level.exit.Get(), nullptr);
  // One waiting room, two treatment rooms, the shock room, the ambulance bay, the rest room and
  // the exit make seven.
  EXPECT_EQ(level.rooms.size(), 7u);
  EXPECT_EQ(level.treatmentRooms[0]->RoomName, "Behandlung 1");
  EXPECT_EQ(level.treatmentRooms[1]->RoomName, "Behandlung 2");
  EXPECT_EQ(level.ambulanceBay->GetRoomType(), RoomTypes::AmbulanceWaitingRoom);
  // The bay's parking places are its two spots, in file order, both free.
  ASSERT_EQ(level.ambulanceBay->ParkingSpots.size(), 2u);
  // The bay refers to the same spot objects that the level finds by bed name.
  EXPECT_EQ(level.ambulanceBay->ParkingSpots[0].Get(), level.Spot("Rampe 1"));
  EXPECT_EQ(level.ambulanceBay->ParkingSpots[1].Get(), level.Spot("Rampe 2"));
  EXPECT_TRUE(level.ambulanceBay->IsFree());
  EXPECT_EQ(level.exit->GetRoomType(), RoomTypes::Exit);
  EXPECT_EQ(level.RoomNamed("Behandlung 2"), level.treatmentRooms[1].Get());
  for (const auto& room : level.rooms) {
    SCOPED_TRACE(room->Name());
    // Each room object is on the room layer and has exactly one box.
    EXPECT_EQ(room->GetGameObject()->Layer(), Room::kRoomLayer);
    EXPECT_EQ(room->GetGameObject()->GetComponents<platform::engine::BoxCollider>().size(), 1u);
  }

  // Each treatment room has its two spots, each Ready with its bed named
  // after it; the shock room one; the ambulance bay two, empty.
  struct SpotRow {
    const char* bedName;
    Room* room;
    BedParkingState state;
  };
  // Five spots are ready with a bed and the two of the ambulance bay are empty. The numbers of
  // beds and spots checked around this table follow from it.
  const SpotRow spots[] = {
      {"Bett 1", level.treatmentRooms[0].Get(), BedParkingState::Ready},
      {"Bett 2", level.treatmentRooms[0].Get(), BedParkingState::Ready},
      {"Bett 3", level.treatmentRooms[1].Get(), BedParkingState::Ready},
      {"Bett 4", level.treatmentRooms[1].Get(), BedParkingState::Ready},
      {"Schockraum 1", level.shockRoom.Get(), BedParkingState::Ready},
      {"Rampe 1", level.ambulanceBay.Get(), BedParkingState::Empty},
      {"Rampe 2", level.ambulanceBay.Get(), BedParkingState::Empty},
  };
  // The sizes have to match too; otherwise a spot missing from the table would go unnoticed.
  ASSERT_EQ(level.spots.size(), std::size(spots));
  for (const SpotRow& row : spots) {
    SCOPED_TRACE(row.bedName);
    BedParking* spot = level.Spot(row.bedName);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->Room.Get(), row.room);
    EXPECT_EQ(spot->State(), row.state);
    EXPECT_NE(spot->Target.Get(), nullptr);
    EXPECT_GT(spot->AllignDistance, 0.0f);
    // An empty spot has no linked bed, so the checks on the bed are skipped for it.
    if (row.state != BedParkingState::Ready) continue;
    Bed* bed = spot->LinkedBed();
    ASSERT_NE(bed, nullptr);
    EXPECT_EQ(bed->Name(), row.bedName);
    // The link has to hold both ways: the spot knows its bed, and the bed knows the spot as its
    // target.
    EXPECT_EQ(bed->RoomTarget.Get(), spot);
    EXPECT_TRUE(bed->Empty());
    // The bed stands at the spot, facing the way beds are pushed onto it.
    const Vector3 at = bed->GetTransform()->Position();
    // Only x and z are compared, so the height of the bed is left open.
    EXPECT_NEAR(at.x, spot->GetTransform()->Position().x, 1e-4f);
    EXPECT_NEAR(at.z, spot->GetTransform()->Position().z, 1e-4f);
    // The length of the difference between the two forward vectors is close to zero only when both
    // point the same way. The direction comes from the spot's turn position and not from the spot
    // itself.
    EXPECT_NEAR((bed->GetTransform()->Forward() - spot->TurnPos->GetTransform()->Forward()).Magnitude(), 0.0f, 1e-4f);
  }
  // Two beds in each treatment room and one in the shock room.
  EXPECT_EQ(level.Beds().size(), 5u);
  EXPECT_EQ(level.treatmentRooms[0]->GetReadyAndEmptyBeds().size(), 2u);

  EXPECT_EQ(level.waitingRoom->WaitingRoomSeats.size(), 4u);
  EXPECT_EQ(level.seats.size(), 4u);
  for (const auto& seat : level.seats) {
    SCOPED_TRACE(seat->Name());
    EXPECT_TRUE(seat->Free());
    // The seat list holds places, and the Seat component sits on the same object.
    EXPECT_NE(seat->GetComponent<Seat>(), nullptr);
  }
  EXPECT_FALSE(level.waitingRoom->IsFull());

  // What the game looks up by tag and by name.
  GameObject* exit = GameObject::FindWithTag("Rooms/Exit");
  ASSERT_NE(exit, nullptr);
  // The exit's object carries a MoveTarget besides its room, so the same tag leads to a place
  // somebody can walk to.
  EXPECT_NE(exit->GetComponent<MoveTarget>(), nullptr);
  EXPECT_EQ(exit->GetComponent<Room>(), level.exit.Get());
  GameObject* external = GameObject::FindWithTag("ExternalRoom");
  ASSERT_NE(external, nullptr);
  EXPECT_NE(external->GetComponent<MoveTarget>(), nullptr);
  GameObject* stations = GameObject::Find("Stations");
  // This place is found by its object's name and not by a tag, so renaming it in the level file
  // would break the lookup.
  ASSERT_NE(stations, nullptr);
  EXPECT_NE(stations->GetComponent<MoveTarget>(), nullptr);
  ASSERT_NE(level.Place("AmbulancePos"), nullptr);
  // The file names the place as text; after the build the shock room holds the place itself.
  EXPECT_EQ(level.shockRoom->ambulancePos.Get(), level.Place("AmbulancePos"));
  EXPECT_NE(level.Place("Reception"), nullptr);
  EXPECT_EQ(level.spawns.size(), 3u);
  // Spawn places are kept in a list of their own but can be found by name like the other places.
  EXPECT_EQ(level.Place("Spawn 1"), level.spawns[0].Get());
  // The room must carry exactly the name that ChillRoom holds as a constant.
  EXPECT_EQ(ChillRoom::kObjectName, level.chillRoom->Name());

  // Where patients arrive, and the rooms the spawner finds by tag.
  EXPECT_EQ(level.patientSpawnPos.Get(), level.Place("Spawn 1"));
  ASSERT_NE(level.patientSpawnPosEmergency.Get(), nullptr);
  EXPECT_EQ(level.patientSpawnPosEmergency.Get(), level.Place("AmbulanceSpawn"));
  // The place is given inside the ambulance bay, so its transform hangs below that room.
  EXPECT_EQ(level.patientSpawnPosEmergency->GetTransform()->Parent(), level.ambulanceBay->GetTransform());
  // Emergency patients and the ambulance arrive at one and the same place.
  EXPECT_EQ(level.ambulanceSpawnPos.Get(), level.patientSpawnPosEmergency.Get());
  EXPECT_EQ(level.moveTargetPatients.Get(), level.Place("Reception"));
  EXPECT_EQ(level.timeBetweenSpawns, 60);
  // The tagged object has to be the room's own, so that a component lookup on it finds the room.
  EXPECT_EQ(GameObject::FindWithTag("Rooms/WaitingRoom"), level.waitingRoom->GetGameObject());
  EXPECT_EQ(GameObject::FindWithTag("Rooms/AmbulanceWaitingRoom"), level.ambulanceBay->GetGameObject());
}

// The fixtures stand in their rooms as the rooms' fixtures, the visitors'
// idle places are filed by tag, the external rooms are the manager's once
// the game runs (the plain tagged place is none), and the incidents and the
// crowd carry the file's values.
TEST_F(HospitalLevelTest, TheShippedLevelHasItsFixturesIdlePlacesExternalRoomsIncidentsAndCrowd) {
  platform::LogCapture log;
  const HospitalLevel level = Build();
  // Checked before the first frame, since Build changes the crowd only when there is one.
  ASSERT_NE(level.crowd.Get(), nullptr);
  Frames(1);
  // The first frame runs before the state changes, so the components have started by then. The
  // external rooms are in their manager's list only once the game runs, hence the further frames
  // before the checks.
  UniqueIDManager::Instance()->SetStateDONOTUSE(GameStates::Running);
  Frames(2);
  EXPECT_TRUE(log.Texts(platform::LogLevel::Error).empty()) << log.Texts(platform::LogLevel::Error).front();

  // Nine stand in the table below, the sideboard in the corridor is the tenth, and the five idle
  // places of the staff are sideboards as well. The sleeping bed is not among them.
  ASSERT_EQ(level.fixtures.size(), 15u);
  const struct {
    const char* fixture;
    const char* room;
    // A type_info cannot be copied, so the row holds a reference. The objects named by typeid live
    // until the program ends.
    const std::type_info& kind;
  } rows[] = {{"Reception", "Wartebereich", typeid(Reception)},
              {"Snackautomat", "Wartebereich", typeid(VendingMachine)},
              {"Sideboard", "Wartebereich", typeid(Sideboard)},
              {"Aktenschrank", "Wartebereich", typeid(FileCabinet)},
              {"Waschbecken 1", "Behandlung 1", typeid(Sink)},
              {"Übersicht 1", "Behandlung 1", typeid(OverviewMonitor)},
              {"Waschbecken 2", "Behandlung 2", typeid(Sink)},
              {"Sideboard Aufenthalt", "Aufenthaltsraum", typeid(Sideboard)},
              {"Pissoir", "Aufenthaltsraum", typeid(Pissior)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fixture);
    Fixture* fixture = level.FixtureNamed(row.fixture);
    ASSERT_NE(fixture, nullptr);
    // typeid compares the exact class, so an object of a derived class would not pass here.
    EXPECT_EQ(typeid(*fixture), row.kind);
    const Room* room = level.RoomNamed(row.room);
    ASSERT_NE(room, nullptr);
    // The room lists its fixtures as game objects, so the comparison goes through the fixture's
    // object.
    EXPECT_NE(std::find_if(room->Fixtures.begin(), room->Fixtures.end(),
                           [&](const auto& f) { return f.Get() == fixture->GetGameObject(); }),
              room->Fixtures.end());
    // The fixture's place is on its own object.
    EXPECT_EQ(level.Place(row.fixture), fixture->GetComponent<MoveTarget>());
  }
  // This sideboard is left out of the table because every row there names a room.
  EXPECT_NE(level.FixtureNamed("Sideboard Flur"), nullptr);
  // The walk-ins' reception is the desk's place: the spawner's and the
  // plain ward's walk-ins go there, and the desk is the running one.
  ASSERT_NE(level.moveTargetPatients.Get(), nullptr);
  // Patients are sent to the MoveTarget on the desk's own object, so no second place with that
  // name is involved.
  EXPECT_EQ(level.moveTargetPatients.Get(), level.FixtureNamed("Reception")->GetComponent<MoveTarget>());
  EXPECT_EQ(Reception::instance.Get(), level.FixtureNamed("Reception"));
  // The sleeping bed of the rest room is no fixture: its object carries
  // the interaction and the place the doctor lies at.
  GameObject* sleepingBed = GameObject::Find("Schlafliege");
  ASSERT_NE(sleepingBed, nullptr);
  // The object is found by name and the component is then taken from it, because the level's list
  // of fixtures does not hold the bed.
  auto* lying = sleepingBed->GetComponent<SleepingBedInteraction>();
  ASSERT_NE(lying, nullptr);
  EXPECT_EQ(lying->ID, "fixture.sleepingbed.chill");
  ASSERT_NE(lying->LayTarget.Get(), nullptr);
  // The lay target is a child of the bed and would move along with it.
  EXPECT_EQ(lying->LayTarget->Parent(), sleepingBed->GetTransform());
  EXPECT_NEAR(lying->LayTarget->Position().z, 13.3f, 1e-4f);
  EXPECT_EQ(sleepingBed->GetTransform()->Parent(), level.chillRoom->GetTransform());
  EXPECT_NE(level.FixtureNamed("Snackautomat")->GetComponent<Clickable>(), nullptr);
  EXPECT_NE(dynamic_cast<Sink*>(level.FixtureNamed("Waschbecken 1"))->InteractionSound.Get(), nullptr);

  ASSERT_NE(level.idleTargets.Get(), nullptr);
  // Gives the names filed under a tag, or an empty list for an unknown tag. They are sorted so
  // that the order in which the places were filed does not matter.
  auto filed = [&](const std::string& tag) {
    std::vector<std::string> names;
    const auto found = level.idleTargets->targets.find(tag);
    if (found != level.idleTargets->targets.end())
      for (const auto& target : found->second) names.push_back(target->Name());
    std::sort(names.begin(), names.end());
    return names;
  };
  // The two lists differ in one entry each: the corridor sideboard is for men only and the one in
  // the rest room for women only, while the other two places are in both.
  EXPECT_EQ(filed("MaleCrowdMemberTarget"), (std::vector<std::string>{"Sideboard", "Sideboard Flur", "Snackautomat"}));
  EXPECT_EQ(filed("FemaleCrowdMemberTarget"),
            (std::vector<std::string>{"Sideboard", "Sideboard Aufenthalt", "Snackautomat"}));

  ASSERT_NE(level.externalRoomManager.Get(), nullptr);
  std::vector<std::string> external;
  // Sorted for the same reason as the idle places. The plain place tagged "ExternalRoom" must not
  // appear among the names.
  for (const auto& room : level.externalRoomManager->externalRooms) external.push_back(room->Name());
  std::sort(external.begin(), external.end());
  EXPECT_EQ(external, (std::vector<std::string>{"CT-Raum", "Endoskopie", "Ergometrie", "Lungenfunktion",
                                                "Röntgen-Raum"}));
  // Each room in file order with its action, its provider and the device
  // that plays its shipped controller (the endoscopy has none).
  const struct {
    const char* id;
    const char* action;
    const char* device;  // empty: none
    // A lambda without captures converts to a plain function pointer, so each row can test for a
    // provider class of its own.
    bool (*provided)(const GameObject&);
  } externalRows[] = {
      {"external.ct", "EX_CT_KOPF", "CT", [](const GameObject& g) { return g.GetComponent<CT_ActionProvider>() != nullptr; }},
      {"external.xray", "EX_ROE_THORAX", "XRay",
       [](const GameObject& g) { return g.GetComponent<XRay_ActionProvider>() != nullptr; }},
      {"external.endoscopy", "Exa_12", "",
       [](const GameObject& g) { return g.GetComponent<Öso_ActionProvider>() != nullptr; }},
      {"external.lung", "EX_LUFU", Lung_ActionProvider::kCabinName,
       [](const GameObject& g) { return g.GetComponent<Lung_ActionProvider>() != nullptr; }},
      {"external.ergometer", "EX_ERGO", Ergo_ActionProvider::kErgometerName,
       [](const GameObject& g) { return g.GetComponent<Ergo_ActionProvider>() != nullptr; }},
  };
  // The sizes are compared first because the loop reads both lists with one index.
  ASSERT_EQ(level.externalRooms.size(), std::size(externalRows));
  for (std::size_t i = 0; i < std::size(externalRows); ++i) {
    const auto& row = externalRows[i];
    SCOPED_TRACE(row.id);
    ExternalRoom* room = level.externalRooms[i].Get();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->ID, row.id);
    // Comparing the whole list also rules out a second action.
    EXPECT_EQ(room->ActionIDs, std::vector<std::string>{row.action});
    EXPECT_TRUE(row.provided(*room->GetGameObject()));
    // The bed and the patient each have a target of their own, and the room needs both.
    ASSERT_NE(room->BedMoveTarget.Get(), nullptr);
    ASSERT_NE(room->PatientMoveTarget.Get(), nullptr);
    // The row without a device ends here, after its provider and its targets have been checked.
    if (*row.device == '\0') continue;
    // The device is searched below its own room, so a device of the same name elsewhere does not
    // count.
    Transform* device = room->GetTransform()->Find(row.device);
    ASSERT_NE(device, nullptr);
    const auto* animator = device->GetGameObject()->GetComponent<platform::engine::Animator>();
    ASSERT_NE(animator, nullptr);
    // An animator alone is not enough: without a controller the device would have nothing to play.
    EXPECT_NE(animator->runtimeAnimatorController(), nullptr);
  }

  ASSERT_NE(level.incidents.Get(), nullptr);
  EXPECT_EQ(level.incidents->ID, "incidents");
  EXPECT_EQ(level.incidents->MinWaitMinutes, 10);
  EXPECT_EQ(level.incidents->MaxWaitMinutes, 30);
  ASSERT_EQ(level.incidents->incidents.size(), 3u);
  // The incidents keep the order of the file. The first and the last are checked by class, and the
  // count above covers the one between them.
  EXPECT_NE(dynamic_cast<BrokenFixture*>(level.incidents->incidents[0].Get()), nullptr);
  EXPECT_EQ(level.incidents->incidents[0]->Probability, 2.0f);
  EXPECT_NE(dynamic_cast<MadNurses*>(level.incidents->incidents[2].Get()), nullptr);

  EXPECT_EQ(level.crowd->ID, "crowd");
  EXPECT_EQ(level.crowd->TimeBetweenSpawns, 90.0f);
  // The values here come from the file and differ from the defaults of 10 and 5 that apply when
  // the keys are left out.
  EXPECT_EQ(level.crowd->MaxCrowdNumber, 5);
  EXPECT_EQ(level.crowd->InitialSpawnAmount, 3);
  ASSERT_EQ(level.crowd->SpawnPositions.size(), 2u);
  // The crowd comes in at another place than the walk-in patients, who use "Spawn 1". The manager
  // holds transforms, so the place's transform is compared.
  EXPECT_EQ(level.crowd->SpawnPositions[0].Get(), level.Place("Spawn 2")->GetTransform());
}

TEST_F(HospitalLevelTest, TheSpawnerAndTheRegistryTakeTheLevelsArrivals) {
  const HospitalLevel level = Build();
  // The spawner and the registry are no part of the level; they are made here by hand and filled
  // by the two calls below. No frame runs, so only the values handed over are tested.
  auto* spawner = GameObject::Create("PatientSpawnManager")->AddComponent<PatientSpawnManager>();
  auto* registry = GameObject::Create("PatientManager")->AddComponent<PatientManager>();
  level.ConfigureSpawner(*spawner);
  level.ConfigureRegistry(*registry);
  EXPECT_EQ(spawner->PatientSpawnPos.Get(), level.Place("Spawn 1")->GetTransform());
  EXPECT_EQ(spawner->PatientSpawnPosEmergency.Get(), level.Place("AmbulanceSpawn")->GetTransform());
  // The receivers want different views of the places: the spawner takes transforms for the
  // arrivals and a MoveTarget for the way in, the registry takes a game object.
  EXPECT_EQ(spawner->MoveTargetPatients.Get(), level.Place("Reception"));
  EXPECT_EQ(spawner->TimeBetweenSpawns, 60);
  EXPECT_EQ(registry->AmbulanceSpawnPos.Get(), level.Place("AmbulanceSpawn")->GetGameObject());
}

// Everybody gets from the waiting room to each spot, the exit, the places
// and the spawn places over the floor (before the beds stand on the spots).
TEST_F(HospitalLevelTest, PathsLeadFromTheWaitingRoomToEverySpotAndOut) {
  // No frame runs after the build, so the beds have not yet cut their obstacles into the mesh.
  const HospitalLevel level = Build();
  ASSERT_NE(platform::nav::NavMesh::Active(), nullptr);
  // The first seat stands for the whole waiting room.
  const Vector3 from = level.seats.front()->GetTransform()->Position();
  std::vector<platform::engine::Transform*> targets;
  for (const auto& spot : level.spots) targets.push_back(spot->GetTransform());
  for (const auto& place : level.places) targets.push_back(place->GetTransform());
  for (const auto& place : level.spawns) targets.push_back(place->GetTransform());
  for (platform::engine::Transform* target : targets) {
    SCOPED_TRACE(target->GetGameObject()->Name());
    platform::nav::NavMeshPath path;
    ASSERT_TRUE(
        platform::nav::NavMesh::CalculatePath(from, target->Position(), platform::nav::NavMesh::AllAreas, path));
    // The status is checked besides the return value, since the way has to lead all the way to the
    // target.
    EXPECT_EQ(path.status, platform::nav::NavMeshPathStatus::PathComplete);
    ASSERT_FALSE(path.corners.empty());
    const Vector3 end = path.corners.back();
    // The distance is measured in x and z only, because the target and the floor may differ in
    // height.
    EXPECT_LT(std::hypot(end.x - target->Position().x, end.z - target->Position().z), 0.05f);
  }
}

// The shipped level describes the ward's staff and their idle places: the
// builder hands the description on, every staff member's place lies on the
// floor and can be reached from the nurses' station.
TEST_F(HospitalLevelTest, TheShippedLevelDescribesItsStaffAndTheirIdlePlaces) {
  const HospitalLevel level = Build();
  Frames(1);
  // The description is kept on the finished level, because the staff is not made by the builder
  // itself.
  ASSERT_TRUE(level.staff.has_value());
  EXPECT_EQ(level.staff->nurseManagerId, "staff.nurses");
  ASSERT_EQ(level.staff->nurses.size(), 2u);
  EXPECT_EQ(level.staff->nurses[0].id, "nurse.1");
  EXPECT_EQ(level.staff->nurses[1].id, "nurse.2");
  EXPECT_EQ(level.staff->specialistManagerId, "staff.specialists");
  // The triage nurse stands beside the reception desk.
  ASSERT_TRUE(level.staff->triage.has_value());
  EXPECT_EQ(level.staff->triage->id, "staff.triage");
  const Vector3 desk = level.FixtureNamed("Reception")->GetTransform()->Position();
  // Measured over the floor from the desk, again without the height.
  EXPECT_LT(std::hypot(level.staff->triage->at.x - desk.x, level.staff->triage->at.z - desk.z), 1.5f);

  // Sorted names for a tag, empty when nothing is filed under it.
  const auto filed = [&](const std::string& tag) {
    std::vector<std::string> names;
    const auto found = level.idleTargets->targets.find(tag);
    if (found != level.idleTargets->targets.end())
      for (const auto& target : found->second) names.push_back(target->Name());
    std::sort(names.begin(), names.end());
    return names;
  };
  // One idle place for each of the two ward nurses, the triage nurse, the
  // janitor and the colleague doctor.
  EXPECT_EQ(filed("NurseIdleTarget"), (std::vector<std::string>{"NurseIdle 1", "NurseIdle 2", "NurseIdle 3",
                                                                 "NurseIdle 4", "NurseIdle 5"}));
  EXPECT_EQ(filed("SpecialistIdleTarget"), std::vector<std::string>{"SpecialistIdle"});
  // The nurses idle only at a place that is a fixture's: each nurse idle
  // place is a sideboard's, which gives an idle job there.
  std::vector<std::pair<std::string, LevelPoint>> idlePoints;
  // The names come from the tag lookup, so each place is followed from its tag to its fixture and
  // its MoveTarget.
  for (const std::string& name : filed("NurseIdleTarget")) {
    SCOPED_TRACE(name);
    Fixture* fixture = level.FixtureNamed(name);
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(typeid(*fixture), typeid(Sideboard));
    EXPECT_EQ(level.Place(name), fixture->GetComponent<MoveTarget>());
    EXPECT_NE(fixture->GetIdleJob(), nullptr);
    const Vector3 at = fixture->GetTransform()->Position();
    // The positions are kept for the check of the floor and the ways further down.
    idlePoints.emplace_back(name, LevelPoint{at.x, at.z});
  }

  // All ways below start here, at the nurses' station.
  const Vector3 stations = level.Place("Stations")->GetTransform()->Position();
  std::vector<std::pair<std::string, LevelPoint>> points;
  // Each point is paired with an id or a name, which serves only to tell in a failure which one is
  // wrong.
  for (const LevelNurseInfo& n : level.staff->nurses) points.emplace_back(n.id, n.at);
  points.emplace_back(level.staff->specialistManagerId, level.staff->specialistSpawn);
  points.emplace_back(level.staff->triage->id, level.staff->triage->at);
  // The colleague doctor and the janitor wait for their work on the floor.
  ASSERT_EQ(level.staff->doctors.size(), 1u);
  for (const LevelNurseInfo& d : level.staff->doctors) points.emplace_back(d.id, d.at);
  ASSERT_TRUE(level.staff->janitor.has_value());
  points.emplace_back(level.staff->janitor->id, level.staff->janitor->at);
  // Together these are eleven points: two nurses, the specialists' spawn place, the triage nurse,
  // one doctor, the janitor and five idle places.
  points.insert(points.end(), idlePoints.begin(), idlePoints.end());
  for (const auto& [id, at] : points) {
    SCOPED_TRACE(id);
    // On the walkable floor: the mesh's nearest point lies straight below
    // or above it.
    const auto hit = platform::nav::NavMesh::SamplePosition({at.x, 0.0f, at.z}, 1.0f, platform::nav::NavMesh::AllAreas);
    ASSERT_TRUE(hit.has_value());
    EXPECT_LT(std::hypot(hit->position.x - at.x, hit->position.z - at.z), 0.05f);
    platform::nav::NavMeshPath path;
    ASSERT_TRUE(platform::nav::NavMesh::CalculatePath(stations, {at.x, 0.0f, at.z}, platform::nav::NavMesh::AllAreas, path));
    // Standing on the floor is not enough: a point on a cut-off piece of the mesh would pass the
    // first checks and fail this one.
    EXPECT_EQ(path.status, platform::nav::NavMeshPathStatus::PathComplete);
  }
  // The nurses stand at the station, in no room.
  for (const LevelNurseInfo& n : level.staff->nurses) {
    SCOPED_TRACE(n.id);
    EXPECT_LT(std::hypot(n.at.x - stations.x, n.at.z - stations.z), 2.0f);
    for (const auto& room : level.rooms) {
      const auto* box = room->GetGameObject()->GetComponent<platform::engine::BoxCollider>();
      const Vector3 centre = room->GetTransform()->Position();
      // A point is inside when it is nearer to the centre than half the size in both directions.
      // In a room of width 4 at x 8, that is between 6 and 10, with the edges not counted.
      EXPECT_FALSE(std::fabs(n.at.x - centre.x) < box->Size().x / 2 && std::fabs(n.at.z - centre.z) < box->Size().z / 2)
          << room->Name();
    }
  }
}

// With the beds standing on their spots (their obstacles cut into the
// mesh), the porter's way from the external room to the place before each
// spot and from there out through "Stations" and the exit stays open.
TEST_F(HospitalLevelTest, ThePortersWaysStayOpenWhileTheBedsStand) {
  const HospitalLevel level = Build();
  // The frames let the beds start and cut their obstacles into the mesh. Without them this would
  // test the empty floor again.
  Frames(2);
  ASSERT_EQ(level.Beds().size(), 5u);
  const Vector3 external = GameObject::FindWithTag("ExternalRoom")->GetTransform()->Position();
  for (const auto& spot : level.spots) {
    SCOPED_TRACE(spot->BedName);
    // The way ends at the place before the spot and not at the spot itself, where a bed stands in
    // the mesh.
    const Vector3 before = spot->BackUpPos->GetTransform()->Position();
    const Vector3 stations = level.Place("Stations")->GetTransform()->Position();
    const Vector3 exit = level.Place("Exit")->GetTransform()->Position();
    // Three ways are tried for each spot: in from the external room, out to "Stations" and out to
    // the exit.
    for (const auto& [from, to] : {std::pair{external, before}, std::pair{before, stations}, std::pair{before, exit}}) {
      platform::nav::NavMeshPath path;
      ASSERT_TRUE(platform::nav::NavMesh::CalculatePath(from, to, platform::nav::NavMesh::AllAreas, path));
      EXPECT_EQ(path.status, platform::nav::NavMeshPathStatus::PathComplete);
      ASSERT_FALSE(path.corners.empty());
      EXPECT_LT(std::hypot(path.corners.back().x - to.x, path.corners.back().z - to.z), 0.05f);
    }
  }
}

// Ids come from the file: the same in every build, so a save refers to the
// same objects in a freshly built level.
TEST_F(HospitalLevelTest, IdsAreTheSameInTwoBuilds) {
  // The returned level is not needed, because its objects stay in the scene and are reached
  // through the registry.
  Build();
  Frames(1);
  const std::map<std::string, std::string> first = Ids();
  // The pointer is used only up to NewGame, which replaces the registry.
  UniqueIDManager* registry = UniqueIDManager::Instance();
  // The cast checks two things at once: an id that is unknown and an id that belongs to another
  // class both give null.
  auto* spot = dynamic_cast<BedParking*>(registry->GetObjectByUniqueID(std::string("spot.bett1")));
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->BedName, "Bett 1");
  // A MoveTarget beside another component gets that component's id with "/MoveTarget" added. A
  // plain place such as "place.stations" uses its id directly.
  EXPECT_NE(dynamic_cast<MoveTarget*>(registry->GetObjectByUniqueID(std::string("spot.bett1/MoveTarget"))), nullptr);
  EXPECT_NE(dynamic_cast<Seat*>(registry->GetObjectByUniqueID(std::string("seat.1"))), nullptr);
  EXPECT_NE(dynamic_cast<MoveTarget*>(registry->GetObjectByUniqueID(std::string("seat.1/MoveTarget"))), nullptr);
  EXPECT_NE(dynamic_cast<ShockRoom*>(registry->GetObjectByUniqueID(std::string("room.shock"))), nullptr);
  EXPECT_NE(dynamic_cast<MoveTarget*>(registry->GetObjectByUniqueID(std::string("room.exit/MoveTarget"))), nullptr);
  EXPECT_NE(dynamic_cast<MoveTarget*>(registry->GetObjectByUniqueID(std::string("place.stations"))), nullptr);

  NewGame();
  Build();
  Frames(1);
  // The whole maps are compared, so an object that is missing, added or renumbered in the second
  // build fails the test.
  EXPECT_EQ(Ids(), first);
}

// A save of the level is loaded onto a new build of it: the beds come back
// from the save on their spots, none is made twice.
TEST_F(HospitalLevelTest, ASaveLoadsOntoAFreshlyBuiltLevel) {
  const HospitalLevel level = Build();
  Frames(1);
  // The ids are copied as text because the objects themselves do not outlive NewGame.
  std::map<std::string, std::string> bedOfSpot;
  for (const auto& spot : level.spots)
    if (Bed* bed = spot->LinkedBed()) bedOfSpot[spot->ID] = bed->ID;
  // Makes sure the save really contains beds; with an empty map the comparison after the load
  // would prove little.
  ASSERT_EQ(bedOfSpot.size(), 5u);
  const std::string path = UniqueIDManager::Instance()->SaveGame("level");

  NewGame();
  // Set after the reset and before the build, so the path is in place when the new level is made.
  UniqueIDManager::pathToLoad = path;
  platform::LogCapture log;
  const HospitalLevel loaded = Build();
  // The load runs on the freshly built level, which already has its rooms and spots.
  EXPECT_TRUE(RunSaveGameLoad());
  UniqueIDManager* registry = UniqueIDManager::Instance();
  EXPECT_TRUE(log.Texts(platform::LogLevel::Error).empty()) << log.Texts(platform::LogLevel::Error).front();
  // If the level's own beds stayed beside those of the save, ten would be registered.
  EXPECT_EQ(registry->GetUniqueIDComponents<Bed>().size(), 5u);
  for (const auto& spot : loaded.spots) {
    SCOPED_TRACE(spot->BedName);
    const auto saved = bedOfSpot.find(spot->ID);
    // A spot without a bed at the time of the save has to be empty after the load too.
    if (saved == bedOfSpot.end()) {
      EXPECT_EQ(spot->State(), BedParkingState::Empty);
      continue;
    }
    ASSERT_EQ(spot->State(), BedParkingState::Ready);
    // Matching by id shows that each bed is back on its own spot and not merely on some spot.
    EXPECT_EQ(spot->LinkedBed()->ID, saved->second);
    EXPECT_EQ(spot->LinkedBed()->Name(), spot->BedName);
  }
}

// A missing or broken file is one error naming it relative to the content
// folder, and nothing is made.
TEST_F(HospitalLevelTest, ABrokenFileMakesNothing) {
  struct Row {
    const char* what;
    // The contents of the two files. An empty text means that the file is not written, which gives
    // the cases of a missing file.
    std::string json, obj;
    // Only the beginning of the message is compared, so a row can leave out details such as the
    // column.
    std::string error;
  };
  // The shipped mesh is used where the fault lies in the JSON, so the mesh cannot be the cause of
  // the error.
  const std::string objText = platform::testing::FileText("assets/Hospital/Hospital.obj");
  const Row rows[] = {
      {"no level file", "", "", "Hospital/Hospital.json: cannot be read"},
      {"no navmesh file", kSmallLevel, "", "Hospital/Hospital.obj: cannot be read"},
      {"broken navmesh", kSmallLevel, "v 0 0 0\nvt 1 1\n", "Hospital/Hospital.obj:2: "},
      // One triangle facing down: no walkable floor.
      {"navmesh without floor", kSmallLevel, "v 0 0 0\nv 0 0 4\nv 4 0 4\nf 3 2 1\n",
       "Hospital/Hospital.obj: The navigation mesh cannot be built"},
      {"broken level", Replaced(kSmallLevel, "\"Warten\"", "Warten"), objText, "Hospital/Hospital.json:4:"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row gets a folder of its own, so no file is left over from the row before.
    platform::testing::TempFolder folder{"hospital-content"};
    if (!row.json.empty()) folder.Write("Hospital/Hospital.json", row.json);
    if (!row.obj.empty()) folder.Write("Hospital/Hospital.obj", row.obj);
    // Counted before the attempt and compared after it, because the scene of the base class may
    // have registered objects already.
    const std::size_t registered = UniqueIDManager::Instance()->RegisteredCount();
    try {
      LoadHospitalLevel(folder.Path());
      // This records a failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << "no error";
    } catch (const platform::FormatException& e) {
      EXPECT_EQ(e.MessageText().substr(0, row.error.size()), row.error) << e.MessageText();
      // The message must name the file relative to the content folder, so the temporary folder's
      // path may not appear in it.
      EXPECT_EQ(e.MessageText().find(folder.Path()), std::string::npos) << e.MessageText();
    }
    EXPECT_EQ(UniqueIDManager::Instance()->RegisteredCount(), registered);
    // "Wait" is the first room of the small level. A level that was built in part before the error
    // would leave it in the scene.
    EXPECT_EQ(GameObject::Find("Wait"), nullptr);
  }
}

}  // namespace
