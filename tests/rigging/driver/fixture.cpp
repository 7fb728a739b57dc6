/*
 * Reads a line-based text format into a Fixture and answers lookups on the result. Load reads a
 * file and passes its text to Parse, which runs a Parser over it once. Run cuts each line into
 * tokens and Line picks the handler by the first word. Statements such as defaults, stripe and
 * wall open a block, and the lines after them change that block, so their order matters. Once the
 * whole text is read, Run fills in the neighbours of walls that the outlines left open. Input the
 * parser refuses ends in a FixtureError with the line number.
 */
#include "tests/rigging/driver/fixture.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace rigtest {

namespace {

// Splits at white space of any length, so a value can never contain a space; Letter therefore
// reads an underscore as one.
std::vector<std::string> Tokens(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    std::string token;
    while (in >> token) out.push_back(token);
    return out;
}

// Holds the state of one pass. Run moves the finished fixture out at its end, so a Parser is used
// for a single text.
class Parser {
public:
    Fixture Run(std::string_view text);

private:
    // The block that the next settings or wall lines belong to.
    enum class Block { None, Defaults, Stripe, Wall };

    // Marked noreturn so that functions with a result, such as Settings, can end in a call to it.
    [[noreturn]] void Fail(const std::string& what) const {
        throw FixtureError("fixture line " + std::to_string(lineNo_) + ": " + what);
    }
    int32_t Int(std::string_view s) const;
    std::vector<int32_t> Ints(std::string_view s, size_t minCount, size_t maxCount) const;
    TRecPoint Point(std::string_view s) const;
    char Letter(std::string_view s) const;
    // key=value pairs from index `from` on.
    std::map<std::string, std::string> Keys(const std::vector<std::string>& t, size_t from) const;
    StripeSettings& Settings();
    WallEntry& Wall();

    void Line(const std::vector<std::string>& t);
    void SettingsKeys(StripeSettings& s, const std::map<std::string, std::string>& keys) const;
    void WallHeader(const std::vector<std::string>& t);
    void Outline(const std::vector<std::string>& t, int32_t poly);
    void Rect(const std::vector<std::string>& t);
    void Lf(const std::vector<std::string>& t);
    void Lengths(const std::vector<std::string>& t);
    void Ext(const std::vector<std::string>& t);
    void Relation(const std::vector<std::string>& t);

    Fixture fx_;
    Block block_ = Block::None;
    // Key of the open stripe in fx_.stripes, of use only while block_ is Stripe.
    int32_t stripeNo_ = 0;
    int lineNo_ = 0;
};

// The whole string has to be a number that fits into 32 bits: "12x" stops before the end, and an
// empty or too large one sets ec, so all of these fail.
int32_t Parser::Int(std::string_view s) const {
    if (s == "max") return 2147483647;
    // Written as a subtraction because 2147483648 does not fit into an int, so the literal would
    // have a wider type.
    if (s == "min") return -2147483647 - 1;
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) Fail("not a number: " + std::string(s));
    return v;
}

// Splits at commas and checks the count at the end. An empty piece, as in "1,,2", reaches Int as
// an empty string and is refused there.
std::vector<int32_t> Parser::Ints(std::string_view s, size_t minCount, size_t maxCount) const {
    std::vector<int32_t> out;
    size_t start = 0;
    while (true) {
        const size_t comma = s.find(',', start);
        out.push_back(
            Int(s.substr(start, comma == std::string_view::npos ? s.npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (out.size() < minCount || out.size() > maxCount)
        Fail("wrong count of values: " + std::string(s));
    return out;
}

TRecPoint Parser::Point(std::string_view s) const {
    const std::vector<int32_t> v = Ints(s, 2, 2);
    return {v[0], v[1]};
}

char Parser::Letter(std::string_view s) const {
    if (s.size() != 1) Fail("not one letter: " + std::string(s));
    return s[0] == '_' ? ' ' : s[0];
}

// Splits each token at its first equals sign, so a value may contain more of them. If a key is
// repeated the last one wins, and callers get the keys in alphabetical order, not in that of the
// line.
std::map<std::string, std::string> Parser::Keys(const std::vector<std::string>& t,
                                                size_t from) const {
    std::map<std::string, std::string> keys;
    for (size_t i = from; i < t.size(); ++i) {
        const size_t eq = t[i].find('=');
        if (eq == std::string::npos) Fail("expected key=value: " + t[i]);
        keys[t[i].substr(0, eq)] = t[i].substr(eq + 1);
    }
    return keys;
}

StripeSettings& Parser::Settings() {
    if (block_ == Block::Defaults) return fx_.defaults;
    // Line has created this entry before it sets block_ to Stripe, so the lookup does not add a
    // new one.
    if (block_ == Block::Stripe) return fx_.stripes[stripeNo_];
    Fail("only in a defaults or stripe block");
}

WallEntry& Parser::Wall() {
    if (block_ != Block::Wall) Fail("only in a wall block");
    // The list is not empty here, because WallHeader appends the wall before it opens the block.
    // The reference holds only until the next wall is appended.
    return fx_.walls.back();
}

void Parser::SettingsKeys(StripeSettings& s, const std::map<std::string, std::string>& keys) const {
    // Maps each key to the member it sets, so a further plain number setting needs just one more
    // row.
    const std::map<std::string, int32_t StripeSettings::*> fields = {
        {"layer", &StripeSettings::layer},
        {"manufact", &StripeSettings::manufact},
        {"system", &StripeSettings::system},
        {"wrench", &StripeSettings::wrench},
        {"y_abs", &StripeSettings::y_abs},
        {"wall_distance", &StripeSettings::wall_distance},
        {"circle_distance", &StripeSettings::circle_distance},
        {"eaves", &StripeSettings::eaves},
        {"roof", &StripeSettings::roof},
        {"ladder_access_distance", &StripeSettings::ladder_access_distance},
        {"ladder_access_offset", &StripeSettings::ladder_access_offset},
        {"angle_mode", &StripeSettings::angle_mode},
        {"circle_mode", &StripeSettings::circle_mode},
        {"right_overstand", &StripeSettings::right_overstand},
        {"left_overstand", &StripeSettings::left_overstand},
    };
    // Settings that the line does not name keep their value, which in a new stripe is the one
    // copied from the defaults.
    for (const auto& [key, value] : keys) {
        const auto field = fields.find(key);
        if (field == fields.end()) Fail("unknown setting: " + key);
        s.*(field->second) = Int(value);
    }
}

void Parser::WallHeader(const std::vector<std::string>& t) {
    if (t.size() < 2) Fail("wall needs a number");
    WallEntry wall;
    wall.rec.Wall_No = Int(t[1]);
    // This value and the next hold unless the line has a thickness or scaffold key.
    wall.rec.Thickness = 365;
    wall.rec.Surround_by_Scaff = 1;
    bool centreGiven = false;
    for (const auto& [key, value] : Keys(t, 2)) {
        if (key == "layer")
            wall.rec.Layer_No = Int(value);
        else if (key == "begin")
            wall.rec.Wall_Begin = Point(value);
        else if (key == "end")
            wall.rec.Wall_End = Point(value);
        else if (key == "centre")
            wall.rec.Wall_Centre = Point(value), centreGiven = true;
        else if (key == "thickness")
            wall.rec.Thickness = Int(value);
        else if (key == "dormer")
            wall.rec.Dormer_Offset = Int(value);
        else if (key == "right_arc")
            wall.rec.RightArc = static_cast<uint8_t>(Int(value) != 0);
        else if (key == "scaffold")
            wall.rec.Surround_by_Scaff = static_cast<uint8_t>(Int(value) != 0);
        else if (key == "next")
            wall.next = Int(value);
        else
            Fail("unknown wall key: " + key);
    }
    // Without a centre key the centre falls on the beginning of the wall, which is known only
    // after all keys have been read.
    if (!centreGiven) wall.rec.Wall_Centre = wall.rec.Wall_Begin;
    fx_.walls.push_back(std::move(wall));
    block_ = Block::Wall;
}

// Poly 1 is the upper outline and anything else the lower one. A point is X,Y with up to four
// optional values behind it, each of which needs those before it: angle, connected wall, outstand
// and gradient.
void Parser::Outline(const std::vector<std::string>& t, int32_t poly) {
    WallEntry& wall = Wall();
    auto& points = poly == 1 ? wall.upper : wall.lower;
    // A second outline line of the same kind replaces the first instead of adding to it.
    points.clear();
    for (size_t i = 1; i < t.size(); ++i) {
        const std::vector<int32_t> v = Ints(t[i], 2, 6);
        TWallPointRec p{};
        p.Poly = poly;
        p.X = v[0];
        p.Y = v[1];
        p.Angle = v.size() > 2 ? v[2] : 0;
        // Only the first point's connection counts as given by the fixture. A 0 written there
        // counts as well, and Run then leaves it alone.
        if (v.size() > 3) {
            p.Connect_to_Wall_No = v[3];
            if (i == 1) (poly == 1 ? wall.upperConnectGiven : wall.lowerConnectGiven) = true;
        }
        if (v.size() > 4) p.Outstand = v[4];
        if (v.size() > 5) p.Gradient = v[5];
        points.push_back(p);
    }
}

// The corners come as left, top, right, bottom, with heights growing upwards: "rect
// 4400,2200,5600,1000" is 1200 wide and 1200 high. Each such line adds one more rectangle to the
// open wall.
void Parser::Rect(const std::vector<std::string>& t) {
    if (t.size() < 2) Fail("rect needs L,T,R,B");
    const std::vector<int32_t> v = Ints(t[1], 4, 4);
    TWallRectRec r{};
    r.Left = v[0];
    r.Top = v[1];
    r.Right = v[2];
    r.Bottom = v[3];
    r.Consider_for_Scaffold = 1;
    for (const auto& [key, value] : Keys(t, 2)) {
        if (key == "depth")
            r.Depth = Int(value);
        else if (key == "right")
            r.RightRect = static_cast<uint8_t>(Int(value) != 0);
        else if (key == "consider")
            r.Consider_for_Scaffold = static_cast<uint8_t>(Int(value) != 0);
        else
            Fail("unknown rect key: " + key);
    }
    Wall().rects.push_back(r);
}

void Parser::Lf(const std::vector<std::string>& t) {
    if (t.size() < 4) Fail("lf LEVEL FIELD ...");
    const std::pair<char, char> key{Letter(t[1]), Letter(t[2])};
    StripeSettings& s = Settings();
    // Takes away an entry that a stripe got from the defaults, so that FindLf returns null for it.
    if (t[3] == "none") {
        s.lf.erase(key);
        return;
    }
    // Starts from a fresh LfKind and not from an existing entry, so a repeated line replaces the
    // old values as a whole.
    LfKind lf;
    for (const auto& [k, value] : Keys(t, 3)) {
        if (k == "height")
            lf.height = Int(value);
        else if (k == "width")
            lf.width = Int(value);
        else if (k == "wkind")
            lf.wKind = Letter(value);
        else
            Fail("unknown lf key: " + k);
    }
    s.lf[key] = lf;
}

void Parser::Lengths(const std::vector<std::string>& t) {
    if (t.size() < 2) Fail("lengths KIND ...");
    auto& list = Settings().lengths[Letter(t[1])];
    // A stripe that names a kind gets only the lengths listed here, not those from the defaults in
    // addition.
    list.clear();
    for (size_t i = 2; i < t.size(); ++i) {
        const size_t colon = t[i].find(':');
        // In "3072:1" the length is 3072 and the anchor 1. Without a colon, as in "1088", substr
        // takes the whole token and the anchor is 0.
        const int32_t value = Int(std::string_view(t[i]).substr(0, colon));
        const int32_t anchor =
            colon == std::string::npos ? 0 : Int(std::string_view(t[i]).substr(colon + 1));
        list.emplace_back(value, anchor);
    }
}

void Parser::Ext(const std::vector<std::string>& t) {
    if (t.size() < 3) Fail("ext LEVEL FIELD ...");
    auto& list = Settings().extensions[{Letter(t[1]), Letter(t[2])}];
    list.clear();
    for (size_t i = 3; i < t.size(); ++i) {
        const size_t comma = t[i].find(',');
        // The kind has to be exactly one character, so the comma must be at index 1. "R,501,1,0"
        // gives the letter R and, from index 2 on, the numbers 501, 1 and 0.
        if (comma != 1) Fail("ext entry KIND,TYP,NO,SERVICE: " + t[i]);
        const std::vector<int32_t> v = Ints(std::string_view(t[i]).substr(2), 3, 3);
        list.push_back({Letter(t[i].substr(0, 1)), v[0], v[1], v[2]});
    }
}

// Relations belong to the fixture as a whole, so this line is accepted in any block and leaves the
// open block as it is.
void Parser::Relation(const std::vector<std::string>& t) {
    if (t.size() < 3) Fail("relation PRIM SEC ...");
    RelationEntry r;
    r.prim = Int(t[1]);
    r.sec = Int(t[2]);
    for (const auto& [key, value] : Keys(t, 3)) {
        if (key == "prim_kind")
            r.primKind = Letter(value);
        else if (key == "sec_kind")
            r.secKind = Letter(value);
        else if (key == "rel_kind")
            r.relKind = Letter(value);
        else if (key == "angle")
            r.angle = Int(value);
        else
            Fail("unknown relation key: " + key);
    }
    fx_.relations.push_back(r);
}

// Needs at least one token; Run skips lines that have none.
void Parser::Line(const std::vector<std::string>& t) {
    const std::string& word = t[0];
    if (word == "placeholder") {
        const auto keys = Keys(t, 1);
        fx_.placeholderLayer = keys.contains("layer") ? Int(keys.at("layer")) : -1;
        block_ = Block::None;
    } else if (word == "defaults") {
        // A stripe copies the defaults when it opens, so settings given later would not reach it.
        // Several defaults lines before the first stripe add up.
        if (!fx_.stripes.empty()) Fail("defaults must come before the stripe blocks");
        block_ = Block::Defaults;
        SettingsKeys(fx_.defaults, Keys(t, 1));
    } else if (word == "stripe") {
        if (t.size() < 2) Fail("stripe needs a number");
        stripeNo_ = Int(t[1]);
        // Checked before the next line, where operator[] would create the entry or overwrite it.
        if (fx_.stripes.contains(stripeNo_)) Fail("stripe given twice");
        fx_.stripes[stripeNo_] = fx_.defaults;
        block_ = Block::Stripe;
        SettingsKeys(fx_.stripes[stripeNo_], Keys(t, 2));
    } else if (word == "wall") {
        WallHeader(t);
    } else if (word == "upper") {
        Outline(t, 1);
    } else if (word == "lower") {
        Outline(t, 2);
    } else if (word == "rect") {
        Rect(t);
    } else if (word == "lf") {
        Lf(t);
    } else if (word == "lengths") {
        Lengths(t);
    } else if (word == "ext") {
        Ext(t);
    } else if (word == "staircases") {
        auto& list = Settings().staircases;
        list.clear();
        for (size_t i = 1; i < t.size(); ++i) list.push_back(Int(t[i]));
    } else if (word == "fields") {
        auto& list = Settings().fields;
        list.clear();
        for (size_t i = 1; i < t.size(); ++i) {
            // The entry is a letter, a comma at index 1 and two numbers, which are read from index
            // 2 on.
            if (t[i].size() < 3 || t[i][1] != ',') Fail("fields entry ART,LENGTH,POS: " + t[i]);
            const std::vector<int32_t> v = Ints(std::string_view(t[i]).substr(2), 2, 2);
            list.push_back({Letter(t[i].substr(0, 1)), v[0], v[1]});
        }
    } else if (word == "relations") {
        if (t.size() != 2 || t[1] != "none") Fail("relations none");
        fx_.autoRelations = false;
    } else if (word == "relation") {
        Relation(t);
    } else {
        Fail("unknown statement: " + word);
    }
}

Fixture Parser::Run(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        ++lineNo_;
        // A hash sign starts a comment anywhere in the line, not just at its beginning.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        // A carriage return counts as white space, so files with Windows line ends read the same.
        const std::vector<std::string> t = Tokens(line);
        if (!t.empty()) Line(t);
    }
    // Outline ends name the neighbours unless the fixture says otherwise.
    for (WallEntry& wall : fx_.walls) {
        // This waits until all lines are read, because a wall's predecessor may stand further
        // down. With walls 1, 2, 3 whose next values are 2, 3, 1, the first upper point of wall 1
        // is connected to wall 3 and its first lower point to wall 2.
        if (!wall.upper.empty() && !wall.upperConnectGiven) {
            wall.upper.front().Connect_to_Wall_No = fx_.PreviousWall(wall.rec.Wall_No);
        }
        if (!wall.lower.empty() && !wall.lowerConnectGiven) {
            wall.lower.front().Connect_to_Wall_No = wall.next;
        }
    }
    // A member is not moved on return by itself, so without std::move the whole fixture would be
    // copied.
    return std::move(fx_);
}

}  // namespace

// Returns null for a pair without an entry. The pointer leads into the map and is valid as long as
// that entry exists.
const LfKind* StripeSettings::FindLf(char level, char field) const {
    const auto found = lf.find({level, field});
    return found == lf.end() ? nullptr : &found->second;
}

Fixture Fixture::Parse(std::string_view text) {
    return Parser().Run(text);
}

Fixture Fixture::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // This error has no line number, as no line has been read yet.
    if (!in) throw FixtureError("cannot read fixture " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

// Wall numbers are not checked for duplicates, so the first wall with the number is the one found.
// The pointer becomes invalid when walls grows.
const WallEntry* Fixture::FindWall(int32_t no) const {
    for (const WallEntry& wall : walls) {
        if (wall.rec.Wall_No == no) return &wall;
    }
    return nullptr;
}

// Finds the wall whose next is the given number, or 0 if there is none.
int32_t Fixture::PreviousWall(int32_t no) const {
    for (const WallEntry& wall : walls) {
        if (wall.next == no) return wall.rec.Wall_No;
    }
    return 0;
}

// A wall without a stripe block of its own uses the defaults.
const StripeSettings& Fixture::SettingsOf(int32_t no) const {
    const auto found = stripes.find(no);
    return found == stripes.end() ? defaults : found->second;
}

// Taken from the walls in the order of the text and not from the stripe blocks, so a wall needs no
// block to be listed; scaffold=0 leaves it out.
std::vector<int32_t> Fixture::StripeNumbers() const {
    std::vector<int32_t> numbers;
    for (const WallEntry& wall : walls) {
        if (wall.rec.Surround_by_Scaff != 0) numbers.push_back(wall.rec.Wall_No);
    }
    return numbers;
}

}  // namespace rigtest
