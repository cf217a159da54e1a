// The strict reader of the hospital level's description.

#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "hospital/HospitalLevel.h"
#include "hospital/HospitalLevelJson.h"
#include "platform/core/AuthorError.h"
#include "platform/core/Exception.h"

namespace {

using hospital_level_json::Member;
using hospital_level_json::Position;
using hospital_level_json::Value;

// Limits each coordinate to -10000 to 10000 metres, which also bounds facings and room sizes,
// since they are read as points too.
constexpr float kMaxCoordinate = 10000.0f;
constexpr float kMaxDistance = 100.0f;
// Holds for a single list. The message in Object::List spells the number out, so the two must
// change together.
constexpr std::size_t kMaxEntries = 10000;
// The longest period of the automatic spawning: a game day (s).
constexpr float kMaxSpawnPeriod = 86400.0f;

// The longest wait between two incidents: a game day (min).
constexpr int kMaxWaitMinutes = 1440;
// An upper bound for one incident's value; values above 1 are accepted, and the sum over the
// incidents is not checked.
constexpr float kMaxProbability = 1000.0f;
constexpr int kMaxCrowd = 1000;

// The tags and the name that CheckLevel demands. The exit tag is reserved as well: ReadPlace and
// ReadRoom refuse it anywhere but on the exit room.
const char* const kExitTag = "Rooms/Exit";
const char* const kExternalRoomTag = "ExternalRoom";
const char* const kStationsName = "Stations";

// The room kinds that have a room class the level can place.
const std::map<std::string, RoomTypes, std::less<>>& Kinds() {
  // A kind added here must also be added to the list of kinds spelled out in ReadRoom's message.
  static const std::map<std::string, RoomTypes, std::less<>> kinds = {
      {"WaitingRoom", RoomTypes::WaitingRoom},
      {"TreatmentRoom", RoomTypes::TreatmentRoom},
      {"ShockRoom", RoomTypes::ShockRoom},
      {"RelaxaRoom", RoomTypes::RelaxaRoom},
      {"AmbulanceWaitingRoom", RoomTypes::AmbulanceWaitingRoom},
      {"Exit", RoomTypes::Exit},
  };
  return kinds;
}

bool HasSpots(RoomTypes k) {
  return k == RoomTypes::TreatmentRoom || k == RoomTypes::ShockRoom || k == RoomTypes::AmbulanceWaitingRoom;
}

// Reads one description, once. While the entries are read, the sets collect ids, names, tags and
// kinds, and names that refer to places are put aside with their positions. They can be resolved
// only at the end, because an entry may name a place that is read later.
class LevelReader {
public:
  explicit LevelReader(std::string file) : m_file(std::move(file)) {}

  // Every fault of the description ends here, so all carry the same file, line and column form. It
  // throws, so callers may rely on the checked condition afterwards.
  [[noreturn]] void Fail(Position at, const std::string& cause) const {
    throw platform::FormatException(platform::FormatAuthorError(m_file, at.line, at.column, cause));
  }

  // One object of the description: refuses keys it does not know and
  // answers its members by kind.
  class Object {
  public:
    // Holds references to the reader and to the value, so it must not outlive either; it is meant
    // as a local of one Read method. The kind is tested first, then the keys in text order, so a
    // misspelt key is reported as unknown before the correct one is missed.
    Object(const LevelReader& r, const Value& v, std::string what, std::initializer_list<const char*> known)
        : m_r(r), m_v(v), m_what(std::move(what)) {
      if (v.kind != Value::Kind::Object)
        m_r.Fail(v.at, m_what + " must be an object, not " + hospital_level_json::KindName(v.kind));
      for (const Member& m : v.members) {
        bool ok = false;
        for (const char* k : known) ok = ok || m.key == k;
        if (!ok) m_r.Fail(m.keyAt, "unknown key \"" + m.key + "\" in " + m_what);
      }
    }

    const std::string& What() const { return m_what; }
    Position At() const { return m_v.at; }
    const Value* Find(const char* key) const { return m_v.Find(key); }
    const Member* FindMember(const char* key) const { return m_v.FindMember(key); }

    const Value& Required(const char* key) const {
      const Value* v = m_v.Find(key);
      // A missing key has no position of its own, so the object's start is reported.
      if (v == nullptr) m_r.Fail(m_v.at, m_what + " needs the key \"" + key + "\"");
      return *v;
    }

    void Expect(const char* key, const Value& v, Value::Kind kind) const {
      if (v.kind != kind)
        m_r.Fail(v.at, "\"" + std::string(key) + "\" must be " + hospital_level_json::KindName(kind) + ", not " +
                           hospital_level_json::KindName(v.kind));
    }

    std::string Text(const char* key) const {
      const Value& v = Required(key);
      Expect(key, v, Value::Kind::String);
      if (v.text.empty()) m_r.Fail(v.at, "\"" + std::string(key) + "\" must not be empty");
      return v.text;
    }
    // An absent key and an empty text give the same result, and callers test just for empty.
    std::string OptionalText(const char* key) const {
      const Value* v = Find(key);
      if (v == nullptr) return {};
      Expect(key, *v, Value::Kind::String);
      return v->text;
    }
    // The fallback is returned without a range check, so it has to be a sensible value itself.
    float Number(const char* key, float fallback, float min, float max) const {
      const Value* v = Find(key);
      if (v == nullptr) return fallback;
      return CheckedNumber(key, *v, min, max);
    }
    float CheckedNumber(const std::string& key, const Value& v, float min, float max) const {
      if (v.kind != Value::Kind::Number)
        m_r.Fail(v.at, "\"" + key + "\" must be a number, not " + hospital_level_json::KindName(v.kind));
      // The range is tested on the double, before the narrowing to float, and both ends are
      // allowed. Written as a negation, the test would refuse a NaN too.
      if (!(v.number >= min && v.number <= max))
        m_r.Fail(v.at, "\"" + key + "\" must lie between " + Shown(min) + " and " + Shown(max));
      return static_cast<float>(v.number);
    }
    bool Flag(const char* key, bool fallback) const {
      const Value* v = Find(key);
      if (v == nullptr) return fallback;
      Expect(key, *v, Value::Kind::Bool);
      return v->flag;
    }
    // [x, z] in metres.
    LevelPoint Point(const char* key) const { return PointOf(key, Required(key)); }
    LevelPoint PointOf(const char* key, const Value& v) const {
      // The count is checked before items[0] and items[1] are touched.
      if (v.kind != Value::Kind::Array || v.items.size() != 2)
        m_r.Fail(v.at, "\"" + std::string(key) + "\" must be a list of two numbers [x, z]");
      return {CheckedNumber(key, v.items[0], -kMaxCoordinate, kMaxCoordinate),
              CheckedNumber(key, v.items[1], -kMaxCoordinate, kMaxCoordinate)};
    }
    // A direction on the floor; +z when absent.
    LevelPoint Facing() const {
      const Value* v = Find("facing");
      if (v == nullptr) return {0.0f, 1.0f};
      const LevelPoint p = PointOf("facing", *v);
      // A zero vector has no direction. The result is not normalised: [0, 5] comes back as it
      // stands, and its length carries no checked meaning.
      if (std::fabs(p.x) < 1e-6f && std::fabs(p.z) < 1e-6f) m_r.Fail(v->at, "\"facing\" must not be [0, 0]");
      return p;
    }
    // A list of texts (none when absent).
    std::vector<std::string> Texts(const char* key) const {
      std::vector<std::string> texts;
      for (const Value& t : List(key)) {
        // An element of the wrong kind throws instead of being skipped, so the result matches the
        // list index by index; ReadCrowd depends on that.
        if (t.kind != Value::Kind::String)
          m_r.Fail(t.at, "\"" + std::string(key) + "\" must hold texts, not " + hospital_level_json::KindName(t.kind));
        if (t.text.empty()) m_r.Fail(t.at, "\"" + std::string(key) + "\" must not hold an empty text");
        texts.push_back(t.text);
      }
      return texts;
    }
    // A whole number between min and max.
    int Whole(const char* key, int fallback, int min, int max) const {
      const Value* v = Find(key);
      if (v == nullptr) return fallback;
      // The bounds in use, up to 1440, are exact as floats, so neither the comparison nor the cast
      // to int shifts a whole number. 10.5 is refused by the floor test.
      const float f = CheckedNumber(key, *v, static_cast<float>(min), static_cast<float>(max));
      if (std::floor(f) != f) m_r.Fail(v->at, "\"" + std::string(key) + "\" must be a whole number");
      return static_cast<int>(f);
    }
    // The elements of a list (none when absent).
    const std::vector<Value>& List(const char* key) const {
      // A shared empty list, so that a reference can be returned even when the key is absent. An
      // absent and an empty list therefore look alike; where the key must be there, the caller
      // asks Required first.
      static const std::vector<Value> none;
      const Value* v = Find(key);
      if (v == nullptr) return none;
      Expect(key, *v, Value::Kind::Array);
      if (v->items.size() > kMaxEntries) m_r.Fail(v->at, "\"" + std::string(key) + "\" has more than 10000 entries");
      return v->items;
    }

  private:
    static std::string Shown(float f) {
      // to_string writes six decimals. 10000 becomes "10000.000000", loses zeros up to the point
      // and then the point itself, which leaves "10000"; the zeros before the point stay because
      // the loop stops there.
      std::string s = std::to_string(f);
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
      return s;
    }

    const LevelReader& m_r;
    const Value& m_v;
    std::string m_what;
  };

  HospitalLevelInfo Read(const Value& top) {
    // The complete set of top-level keys: a new section needs its key here as well as a line
    // below, or it is refused as unknown.
    Object o(*this, top, "the level",
             {"navmesh", "rooms", "places", "spawns", "arrivals", "fixtures", "externalRooms", "incidents", "crowd",
              "staff"});
    HospitalLevelInfo info;
    info.navmesh = o.Text("navmesh");
    CheckContentPath(o.Required("navmesh"));
    // List would take a missing key for an empty list. An empty one passes here and fails in
    // CheckLevel for want of a waiting room.
    o.Required("rooms");
    for (const Value& v : o.List("rooms")) info.rooms.push_back(ReadRoom(v));
    for (const Value& v : o.List("places")) info.places.push_back(ReadPlace(v, "a place", true));
    for (const Value& v : o.List("spawns")) info.spawns.push_back(ReadPlace(v, "a spawn place", false));
    if (const Value* v = o.Find("arrivals")) info.arrivals = ReadArrivals(*v);
    for (const Value& v : o.List("fixtures")) info.fixtures.push_back(ReadFixture(v));
    for (const Value& v : o.List("externalRooms")) info.externalRooms.push_back(ReadExternalRoom(v));
    if (const Value* v = o.Find("incidents")) info.incidents = ReadIncidents(*v);
    if (const Value* v = o.Find("crowd")) info.crowd = ReadCrowd(*v);
    if (const Value* v = o.Find("staff")) info.staff = ReadStaff(*v);
    // Has to come last: a shock room's "ambulancePos", for example, may name a place from
    // "places", which is read after the rooms.
    CheckLevel(o);
    return info;
  }

private:
  void CheckContentPath(const Value& v) const {
    // Text has refused an empty path already, so front() is allowed.
    const std::string& p = v.text;
    const bool absolute = p.front() == '/' || p.front() == '\\' || (p.size() > 1 && p[1] == ':');
    // ".." counts only as a whole path segment: "a/../b.obj" is refused, "a..b.obj" is not.
    const bool up = p == ".." || p.starts_with("../") || p.find("/../") != std::string::npos || p.ends_with("/..");
    if (absolute || up || p.find('\\') != std::string::npos)
      Fail(v.at, "\"navmesh\" must be a path inside the content folder, with '/'");
  }

  // One set serves every kind of entry, so a nurse and a seat cannot share an id either.
  std::string Id(const Object& o) {
    const std::string id = o.Text("id");
    const Value& v = *o.Find("id");
    for (const char c : id) {
      // Plain ASCII ranges, independent of the locale; a byte of an umlaut fails. '/' stays out
      // because the builder joins an object's id and a class name with it.
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '_' || c == '-';
      if (!ok) Fail(v.at, "\"id\" may hold only letters, digits, '.', '_' and '-'");
    }
    if (!m_ids.insert(id).second) Fail(v.at, "the id \"" + id + "\" is given twice");
    return id;
  }

  // Rooms, places, spawn places, seats, fixtures and external rooms share this one set of object
  // names; bed names are kept in another.
  std::string Name(const Object& o, const char* key) {
    const std::string name = o.Text(key);
    if (!m_names.insert(name).second) Fail(o.Find(key)->at, "the name \"" + name + "\" is given twice");
    return name;
  }

  static std::string ExitTagOnly() {
    return "the tag \"" + std::string(kExitTag) + "\" belongs to the room of kind \"Exit\"";
  }

  LevelPlaceInfo ReadPlace(const Value& v, const char* what, bool tagged) {
    Object o(*this, v, what,
             tagged ? std::initializer_list<const char*>{"id", "name", "tag", "at", "facing", "idleTags"}
                    : std::initializer_list<const char*>{"id", "name", "at", "facing"});
    LevelPlaceInfo p;
    p.id = Id(o);
    p.name = Name(o, "name");
    p.tag = o.OptionalText("tag");
    // Everybody leaving is handed to the exit found by this tag: only the
    // exit room may carry it.
    if (p.tag == kExitTag) Fail(o.Find("tag")->at, ExitTagOnly());
    p.at = o.Point("at");
    p.facing = o.Facing();
    p.idleTags = o.Texts("idleTags");
    // A spawn place enters both sets: the arrivals may name it like any other place, while the
    // crowd accepts names from m_spawns alone.
    m_places.insert(p.name);
    if (!tagged) m_spawns.insert(p.name);
    // Places inside rooms come through here too, so their tags count for CheckLevel just the same.
    if (!p.tag.empty()) m_targetTags.insert(p.tag);
    return p;
  }

  // A seat's name must be unique but does not enter m_places, so no reference can name a seat.
  LevelSeatInfo ReadSeat(const Value& v) {
    Object o(*this, v, "a seat", {"id", "name", "at", "facing", "idleTags"});
    LevelSeatInfo s;
    s.id = Id(o);
    s.name = Name(o, "name");
    s.at = o.Point("at");
    s.facing = o.Facing();
    s.idleTags = o.Texts("idleTags");
    return s;
  }

  LevelSpotInfo ReadSpot(const Value& v) {
    Object o(*this, v, "a bed spot",
             {"id", "bedName", "at", "facing", "backUp", "stopBackupDistance", "alignDistance", "hasMonitor", "bed"});
    LevelSpotInfo s;
    s.id = Id(o);
    s.bedName = o.Text("bedName");
    if (!m_bedNames.insert(s.bedName).second)
      Fail(o.Find("bedName")->at, "the bed name \"" + s.bedName + "\" is given twice");
    s.at = o.Point("at");
    s.facing = o.Facing();
    s.backUp = o.Point("backUp");
    // The struct's own default is handed in as the fallback, so 0.2 and 0.3 are kept in one place,
    // the header.
    s.stopBackupDistance = o.Number("stopBackupDistance", s.stopBackupDistance, 0.0f, kMaxDistance);
    s.alignDistance = o.Number("alignDistance", s.alignDistance, 0.0f, kMaxDistance);
    s.hasMonitor = o.Flag("hasMonitor", false);
    s.bed = o.Flag("bed", false);
    return s;
  }

  LevelRoomInfo ReadRoom(const Value& v) {
    // Takes the keys of all kinds together; which of them fit this room can be decided only once
    // the kind is known, in the "only" checks below.
    Object o(*this, v, "a room",
             {"id", "name", "kind", "roomName", "tag", "tags", "at", "size", "facing", "seats", "spots", "places",
              "fixtures", "ambulancePos"});
    LevelRoomInfo r;
    r.id = Id(o);
    r.name = Name(o, "name");
    const std::string kind = o.Text("kind");
    const auto found = Kinds().find(kind);
    if (found == Kinds().end())
      Fail(o.Find("kind")->at, "\"kind\" \"" + kind +
                                   "\" is none of WaitingRoom, TreatmentRoom, ShockRoom, RelaxaRoom, "
                                   "AmbulanceWaitingRoom and Exit");
    r.kind = found->second;
    // Treatment rooms skip the insert through the &&, so there may be several. The others leave
    // their kind in the set, where CheckLevel later looks for the waiting room and the exit.
    if (r.kind != RoomTypes::TreatmentRoom && !m_singleKinds.insert(kind).second)
      Fail(o.Find("kind")->at, "a second room of kind \"" + kind + "\"; the level has one");
    // Keys only some kinds have.
    auto only = [&](const char* key, bool allowed, const char* which) {
      // The mere presence of the key counts: even an empty "seats" list in a treatment room is
      // refused.
      if (const Member* m = o.FindMember(key); m != nullptr && !allowed)
        Fail(m->keyAt, "\"" + std::string(key) + "\" belongs to " + which + ", not to a room of kind \"" + kind + "\"");
    };
    only("seats", r.kind == RoomTypes::WaitingRoom, "a waiting room");
    only("spots", HasSpots(r.kind), "a room with bed spots");
    only("ambulancePos", r.kind == RoomTypes::ShockRoom, "a shock room");
    only("facing", r.kind == RoomTypes::Exit, "an exit");
    r.roomName = o.Text("roomName");
    r.tag = o.OptionalText("tag");
    // The exit may have another tag or none at this point; CheckLevel then finds the tag missing.
    if (r.tag == kExitTag && r.kind != RoomTypes::Exit) Fail(o.Find("tag")->at, ExitTagOnly());
    for (const Value& t : o.List("tags")) {
      if (t.kind != Value::Kind::String)
        Fail(t.at, "\"tags\" must hold texts, not " + std::string(hospital_level_json::KindName(t.kind)));
      // Unlike Object::Texts, this loop takes an empty text.
      r.tags.push_back(t.text);
    }
    r.at = o.Point("at");
    const Value& size = o.Required("size");
    r.size = o.PointOf("size", size);
    // PointOf allows negative numbers and zero, as coordinates need them, so an extent is tested
    // separately.
    if (!(r.size.x > 0.0f && r.size.z > 0.0f)) Fail(size.at, "\"size\" must be greater than 0 both ways");
    // What stands in a room lies inside its extent.
    auto inside = [&](const Value& entry, const char* key, LevelPoint p) {
      // "at" is the centre, so half the size counts each way and the edge still belongs to the
      // room: with x = 10 and a width of 4, 8 to 12 pass and 12.5 fails. Both r.at and r.size must
      // be read before the first call.
      if (std::fabs(p.x - r.at.x) > r.size.x / 2.0f || std::fabs(p.z - r.at.z) > r.size.z / 2.0f)
        Fail(entry.Find(key)->at, "\"" + std::string(key) + "\" lies outside the room \"" + r.name + "\"");
    };
    for (const Value& s : o.List("seats")) {
      // The entry is stored before its position is checked. That does no harm, because a fault
      // throws and the whole room is dropped.
      r.seats.push_back(ReadSeat(s));
      inside(s, "at", r.seats.back().at);
    }
    for (const Value& s : o.List("spots")) {
      r.spots.push_back(ReadSpot(s));
      inside(s, "at", r.spots.back().at);
      // The point a bed backs towards must lie in the room as well, not just the spot.
      inside(s, "backUp", r.spots.back().backUp);
    }
    for (const Value& p : o.List("places")) {
      r.places.push_back(ReadPlace(p, "a place", true));
      inside(p, "at", r.places.back().at);
    }
    for (const Value& f : o.List("fixtures")) {
      r.fixtures.push_back(ReadFixture(f));
      inside(f, "at", r.fixtures.back().at);
      // For the other kinds the entry has no "layAt", and inside would look up the position of a
      // key that is not there.
      if (r.fixtures.back().kind == LevelFixtureKind::SleepingBed) inside(f, "layAt", r.fixtures.back().layAt);
    }
    if (r.kind == RoomTypes::Exit) {
      // Among the rooms, only the exit's tag counts towards the tags CheckLevel demands;
      // "ExternalRoom" on a waiting room does not meet the demand.
      if (!r.tag.empty()) m_targetTags.insert(r.tag);
    }
    if (r.kind == RoomTypes::ShockRoom) {
      r.ambulancePos = o.Text("ambulancePos");
      // Kept with its position, so that a wrong name is reported at this text although it is
      // checked only after everything is read.
      m_references.push_back({"ambulancePos", r.ambulancePos, o.Find("ambulancePos")->at});
    }
    return r;
  }

  // The spawner's and the registry's scene values: places named by their
  // object names, the period in whole game seconds.
  LevelArrivalsInfo ReadArrivals(const Value& v) {
    Object o(*this, v, "the arrivals",
             {"patientSpawnPos", "patientSpawnPosEmergency", "moveTargetPatients", "timeBetweenSpawns",
              "ambulanceSpawnPos"});
    LevelArrivalsInfo a;
    // Reads one required name and files it for CheckLevel. m_places also holds fixtures and spawn
    // places, so those names are accepted too.
    auto place = [&](const char* key) {
      std::string name = o.Text(key);
      m_references.push_back({key, name, o.Find(key)->at});
      return name;
    };
    a.patientSpawnPos = place("patientSpawnPos");
    a.patientSpawnPosEmergency = place("patientSpawnPosEmergency");
    a.moveTargetPatients = place("moveTargetPatients");
    a.ambulanceSpawnPos = place("ambulanceSpawnPos");
    const Value& period = o.Required("timeBetweenSpawns");
    // Whole seconds up to 86400 are exact in a float, so the floor test and the cast lose nothing;
    // 0 fails at the lower bound, 1.5 at the floor test.
    const float seconds = o.CheckedNumber("timeBetweenSpawns", period, 1.0f, kMaxSpawnPeriod);
    if (std::floor(seconds) != seconds) Fail(period.at, "\"timeBetweenSpawns\" must be a whole number of seconds");
    a.timeBetweenSpawns = static_cast<int>(seconds);
    return a;
  }

  LevelFixtureInfo ReadFixture(const Value& v) {
    Object o(*this, v, "a fixture", {"id", "name", "kind", "at", "facing", "idleTags", "layAt"});
    static const std::map<std::string, LevelFixtureKind, std::less<>> kinds = {
        {"Sink", LevelFixtureKind::Sink},
        {"VendingMachine", LevelFixtureKind::VendingMachine},
        {"Pissior", LevelFixtureKind::Pissior},
        {"Sideboard", LevelFixtureKind::Sideboard},
        {"FileCabinet", LevelFixtureKind::FileCabinet},
        {"Reception", LevelFixtureKind::Reception},
        {"OverviewMonitor", LevelFixtureKind::OverviewMonitor},
        {"SleepingBed", LevelFixtureKind::SleepingBed},
    };
    LevelFixtureInfo f;
    f.id = Id(o);
    f.name = Name(o, "name");
    const std::string kind = o.Text("kind");
    const auto found = kinds.find(kind);
    if (found == kinds.end())
      Fail(o.Find("kind")->at, "\"kind\" \"" + kind +
                                   "\" is none of Sink, VendingMachine, Pissior, Sideboard, FileCabinet, Reception, "
                                   "OverviewMonitor and SleepingBed");
    f.kind = found->second;
    f.at = o.Point("at");
    f.facing = o.Facing();
    f.idleTags = o.Texts("idleTags");
    // Required for a sleeping bed and refused elsewhere, so a "layAt" on the wrong fixture is
    // reported instead of being dropped silently.
    if (f.kind == LevelFixtureKind::SleepingBed)
      f.layAt = o.Point("layAt");
    else if (const Member* m = o.FindMember("layAt"))
      Fail(m->keyAt, "\"layAt\" belongs to a fixture of kind \"SleepingBed\", not to one of kind \"" + kind + "\"");
    // Fixtures are idle places and places the characters walk to by name.
    m_places.insert(f.name);
    return f;
  }

  // External rooms enter neither m_places nor the target tags: no reference can name one, and the
  // required "ExternalRoom" tag has to come from a place or the exit.
  LevelExternalRoomInfo ReadExternalRoom(const Value& v) {
    Object o(*this, v, "an external room", {"id", "name", "kind", "actionIds", "at", "facing"});
    LevelExternalRoomInfo r;
    r.id = Id(o);
    r.name = Name(o, "name");
    r.kind = o.Text("kind");
    const Value& kind = *o.Find("kind");
    if (r.kind != "CT" && r.kind != "XRay" && r.kind != "Lung" && r.kind != "Endoscopy" && r.kind != "Ergometer")
      Fail(kind.at, "\"kind\" \"" + r.kind + "\" is none of CT, XRay, Lung, Endoscopy and Ergometer");
    // Their devices are found by their object names: one room each.
    if ((r.kind == "Lung" || r.kind == "Ergometer") && !m_singleKinds.insert("external." + r.kind).second)
      Fail(kind.at, "a second external room of kind \"" + r.kind + "\"; the level has one");
    // Texts would answer an absent key with an empty list; after this line Find("actionIds") is
    // known to give a value for the message below.
    o.Required("actionIds");
    r.actionIds = o.Texts("actionIds");
    if (r.actionIds.empty()) Fail(o.Find("actionIds")->at, "\"actionIds\" must name at least one action");
    r.at = o.Point("at");
    r.facing = o.Facing();
    return r;
  }

  LevelIncidentsInfo ReadIncidents(const Value& v) {
    Object o(*this, v, "the incidents", {"id", "minWaitMinutes", "maxWaitMinutes", "kinds"});
    LevelIncidentsInfo info;
    info.id = Id(o);
    // Whole would fall back to the struct's defaults, so the two keys are demanded beforehand.
    o.Required("minWaitMinutes");
    o.Required("maxWaitMinutes");
    info.minWaitMinutes = o.Whole("minWaitMinutes", info.minWaitMinutes, 1, kMaxWaitMinutes);
    info.maxWaitMinutes = o.Whole("maxWaitMinutes", info.maxWaitMinutes, 1, kMaxWaitMinutes);
    // Equal values are allowed and describe a fixed wait.
    if (info.maxWaitMinutes < info.minWaitMinutes)
      Fail(o.Find("maxWaitMinutes")->at, "\"maxWaitMinutes\" must not lie below \"minWaitMinutes\"");
    o.Required("kinds");
    // Local, because an incident kind must be unique within this list only and has no bearing on
    // room kinds.
    std::set<std::string, std::less<>> seen;
    for (const Value& k : o.List("kinds")) {
      Object e(*this, k, "an incident", {"kind", "probability"});
      LevelIncidentInfo incident;
      incident.kind = e.Text("kind");
      const Value& kind = *e.Find("kind");
      if (incident.kind != "BrokenFixture" && incident.kind != "DelayLabs" && incident.kind != "MadNurses")
        Fail(kind.at, "\"kind\" \"" + incident.kind + "\" is none of BrokenFixture, DelayLabs and MadNurses");
      if (!seen.insert(incident.kind).second)
        Fail(kind.at, "the incident \"" + incident.kind + "\" is given twice");
      const Value& p = e.Required("probability");
      incident.probability = e.CheckedNumber("probability", p, 0.0f, kMaxProbability);
      // The range check lets 0 through as its lower bound. Testing the float also catches a number
      // such as 1e-60, which becomes 0 when narrowed.
      if (!(incident.probability > 0.0f)) Fail(p.at, "\"probability\" must be greater than 0");
      info.kinds.push_back(incident);
    }
    if (info.kinds.empty()) Fail(o.Find("kinds")->at, "\"kinds\" must name at least one incident");
    return info;
  }

  LevelCrowdInfo ReadCrowd(const Value& v) {
    Object o(*this, v, "the crowd",
             {"id", "spawnPositions", "timeBetweenSpawns", "maxCrowdNumber", "initialSpawnAmount", "autoSpawn"});
    LevelCrowdInfo c;
    c.id = Id(o);
    o.Required("spawnPositions");
    const std::vector<Value>& names = o.List("spawnPositions");
    c.spawnPositions = o.Texts("spawnPositions");
    if (c.spawnPositions.empty()) Fail(o.Find("spawnPositions")->at, "\"spawnPositions\" must name a spawn place");
    // names and c.spawnPositions have the same length and order, since Texts throws rather than
    // skips; so index i gives the name and its position.
    for (std::size_t i = 0; i < names.size(); ++i) m_spawnReferences.push_back({c.spawnPositions[i], names[i].at});
    if (const Value* t = o.Find("timeBetweenSpawns")) {
      // The bound 0 is inclusive here, hence the extra test below; an absent key keeps the default
      // of 60.
      c.timeBetweenSpawns = o.CheckedNumber("timeBetweenSpawns", *t, 0.0f, kMaxSpawnPeriod);
      if (!(c.timeBetweenSpawns > 0.0f)) Fail(t->at, "\"timeBetweenSpawns\" must be greater than 0");
    }
    c.maxCrowdNumber = o.Whole("maxCrowdNumber", c.maxCrowdNumber, 0, kMaxCrowd);
    c.initialSpawnAmount = o.Whole("initialSpawnAmount", c.initialSpawnAmount, 0, kMaxCrowd);
    c.autoSpawn = o.Flag("autoSpawn", c.autoSpawn);
    return c;
  }

  // The ward's staff: the nurses' pool with its nurses (at least one) and,
  // optionally, the triage nurse, the specialist manager, the colleague
  // doctors and the janitor.
  LevelStaffInfo ReadStaff(const Value& v) {
    // Staff entries have ids but no names, so they cannot clash with scene objects by name. The
    // ids go into the same set as those of the rooms and fixtures.
    Object o(*this, v, "the staff", {"nurseManager", "triage", "specialistManager", "doctors", "janitor"});
    LevelStaffInfo staff;
    Object nurses(*this, o.Required("nurseManager"), "the nurse manager", {"id", "nurses"});
    staff.nurseManagerId = Id(nurses);
    // Makes a missing list and an empty one two different faults: the first is reported at the
    // nurse manager, the second at the list.
    nurses.Required("nurses");
    for (const Value& n : nurses.List("nurses")) {
      Object e(*this, n, "a nurse", {"id", "at", "facing"});
      LevelNurseInfo nurse;
      nurse.id = Id(e);
      nurse.at = e.Point("at");
      nurse.facing = e.Facing();
      staff.nurses.push_back(nurse);
    }
    if (staff.nurses.empty()) Fail(nurses.Find("nurses")->at, "\"nurses\" must name at least one nurse");
    if (const Value* t = o.Find("triage")) {
      Object e(*this, *t, "the triage nurse", {"id", "at", "facing"});
      LevelNurseInfo triage;
      triage.id = Id(e);
      triage.at = e.Point("at");
      triage.facing = e.Facing();
      // Left unset without the key; readers tell "no triage nurse" by the empty optional.
      staff.triage = triage;
    }
    if (const Value* s = o.Find("specialistManager")) {
      Object e(*this, *s, "the specialist manager", {"id", "spawnAt", "facing"});
      // Id never returns an empty text, so an empty specialistManagerId reliably means that there
      // is no manager.
      staff.specialistManagerId = Id(e);
      staff.specialistSpawn = e.Point("spawnAt");
      staff.specialistFacing = e.Facing();
    }
    if (o.Find("doctors") != nullptr) {
      // No entry is required here: a missing "doctors" and an empty list both leave the vector
      // empty.
      for (const Value& d : o.List("doctors")) {
        Object e(*this, d, "a colleague doctor", {"id", "at", "facing"});
        LevelNurseInfo doctor;
        doctor.id = Id(e);
        doctor.at = e.Point("at");
        doctor.facing = e.Facing();
        staff.doctors.push_back(doctor);
      }
    }
    if (const Value* j = o.Find("janitor")) {
      Object e(*this, *j, "the janitor", {"id", "at", "facing"});
      LevelNurseInfo janitor;
      janitor.id = Id(e);
      janitor.at = e.Point("at");
      janitor.facing = e.Facing();
      staff.janitor = janitor;
    }
    return staff;
  }

  // Checks what needs the whole level. References come first, in the order they were read, and are
  // reported where the name stands; what is missing altogether is reported at the start of the
  // level object.
  void CheckLevel(const Object& o) const {
    for (const auto& [key, name, at] : m_references)
      if (!m_places.contains(name)) Fail(at, "\"" + key + "\" names no place \"" + name + "\"");
    for (const auto& [name, at] : m_spawnReferences)
      if (!m_spawns.contains(name)) Fail(at, "\"spawnPositions\" names no spawn place \"" + name + "\"");
    // A second room of these kinds was refused in ReadRoom, so being in the set means there is
    // exactly one.
    for (const char* kind : {"WaitingRoom", "Exit"})
      if (!m_singleKinds.contains(kind)) Fail(o.At(), "the level has no room of kind \"" + std::string(kind) + "\"");
    // The exit tag can have come from the exit room alone, so this also makes sure that the exit
    // carries it.
    for (const char* tag : {kExitTag, kExternalRoomTag})
      if (!m_targetTags.contains(tag))
        Fail(o.At(), "the level has no place or exit tagged \"" + std::string(tag) + "\"");
    // A fixture of this name would do as well, since fixtures share the set.
    if (!m_places.contains(kStationsName))
      Fail(o.At(), "the level has no place named \"" + std::string(kStationsName) + "\"");
  }

  std::string m_file;
  std::set<std::string, std::less<>> m_ids;
  std::set<std::string, std::less<>> m_names;
  std::set<std::string, std::less<>> m_bedNames;
  // Names a reference may use: places inside and outside rooms, spawn places and fixtures, but not
  // rooms, seats or external rooms.
  std::set<std::string, std::less<>> m_places;
  std::set<std::string, std::less<>> m_targetTags;
  // Holds room kinds by their text and external kinds as "external." plus the kind, so that the
  // two groups cannot collide.
  std::set<std::string, std::less<>> m_singleKinds;
  // Names of places given by other entries: the key, the name, where.
  struct Reference {
    std::string key;
    std::string name;
    Position at;
  };
  // Filled by ReadRoom and ReadArrivals, and resolved against m_places in CheckLevel.
  std::vector<Reference> m_references;
  // The crowd's spawn places by name, where they are named.
  std::set<std::string, std::less<>> m_spawns;
  struct SpawnReference {
    std::string name;
    Position at;
  };
  // Apart from m_references because these names must be spawn places: an ordinary place or a
  // fixture is not enough.
  std::vector<SpawnReference> m_spawnReferences;
};

}  // namespace

HospitalLevelInfo ReadHospitalLevel(std::string_view text, std::string_view fileName) {
  LevelReader reader{std::string(fileName)};
  // Declared outside the try block because the Objects made during Read refer into this tree; it
  // must live until Read returns.
  Value top;
  try {
    top = hospital_level_json::Parse(text);
  } catch (const hospital_level_json::SyntaxError& e) {
    // Turns the parser's error into the same exception as the reader's own faults, so callers
    // handle a single type. Fail does not return, so top is complete from here on.
    reader.Fail(e.at, e.cause);
  }
  return reader.Read(top);
}
