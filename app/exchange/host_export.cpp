/*
 * Writes the scaffold of a document as three files for the design host: a nested XML tree, a CSV
 * with one placed article per row and a YAML summary of columns, levels, walls and stripes. One
 * walk over the document fills all three, descending from stripe to depth, column, level,
 * component and article, while a matrix stack carries the position reached so far. XML and CSV
 * leave in pieces during the walk; the YAML sections are gathered and joined at its end. The files
 * take their final names in a commit after the walk.
 */
#include "app/exchange/host_export.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/doc/document/document.h"
#include "app/doc/log_file.h"
#include "app/doc/messages.h"
#include "app/model/circular_wall.h"
#include "app/model/scaffold/article.h"
#include "app/model/scaffold/component_placement.h"
#include "app/model/scaffold/construction.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "platform/xml/xml_writer.h"

namespace exchange {

namespace fs = std::filesystem;
using platform::CFormat;

namespace {

// Pi as rounded to single precision, though held in a double. Angles of the export are converted
// with this value in both directions; a more exact constant can change the last printed digit.
constexpr double kExportPi = 3.1415927410125732;
// Replacements of one article position by the optimisation stop here; the
// counts come from the document's own optimisation and are small.
constexpr int kMaxReplacements = 10000;

// ------------------------------------------------------------ matrix stack

// The fixed-function model-view stack in single precision, column order.
class ModelView {
public:
    using Matrix = std::array<float, 16>;
    ModelView() { stack_.push_back(Identity()); }

    void LoadIdentity() { stack_.back() = Identity(); }
    void Push() { stack_.push_back(stack_.back()); }
    // The bottom matrix stays even when Pop is called once too often, because Top, Translate and
    // RotateY use back(), which needs at least one element.
    void Pop() {
        if (stack_.size() > 1) stack_.pop_back();
    }
    void Translate(float x, float y, float z) {
        Matrix& m = stack_.back();
        // The shift is taken along the current, already turned axes: the new origin is the old one
        // plus x, y and z times columns 0, 1 and 2. After RotateY(90) column 0 is (0, 0, -1), so
        // Translate(1, 0, 0) lowers m[14] by 1.
        for (int i = 0; i < 4; ++i) m[12 + i] += m[i] * x + m[4 + i] * y + m[8 + i] * z;
    }
    // A turn by degrees about the up (y) axis.
    void RotateY(float degrees) {
        const float r = float(degrees * kExportPi / 180.0);
        const float c = std::cos(r);
        const float s = std::sin(r);
        Matrix& m = stack_.back();
        for (int i = 0; i < 4; ++i) {
            // Both columns are computed from the old values of both, so they are saved before
            // column 0 is overwritten.
            const float a = m[i];      // column 0
            const float b = m[8 + i];  // column 2
            m[i] = a * c - b * s;
            m[8 + i] = a * s + b * c;
        }
    }
    const Matrix& Top() const { return stack_.back(); }

private:
    static Matrix Identity() {
        Matrix m{};
        m[0] = m[5] = m[10] = m[15] = 1.0f;
        return m;
    }
    std::vector<Matrix> stack_;
};

std::string X(std::string_view text) {
    return platform::XmlEscape(text, true);
}

std::string Char(char c) {
    return std::string(1, c);
}

// Characters of the kind fields as the export writes them ("%c" of a zero
// kind writes nothing useful in XML; it is written as a blank).
std::string KindText(char c) {
    return c == 0 ? std::string(" ") : X(Char(c));
}

// Hands the text to the sink with every line ending as CR LF, a piece of
// about 1 MiB at a time: the export runs to a hundred megabytes, and a whole
// CR LF copy of it would be fresh memory, page by page, on every request.
void WriteCrLf(std::string_view text, const platform::FileSink& sink) {
    // The size is tested after each line, so a piece can pass 1 MiB by the length of its last
    // line; the extra eighth in the reserve takes that up without a new allocation.
    constexpr size_t kPiece = 1 << 20;
    std::string piece;
    piece.reserve(kPiece + kPiece / 8);
    size_t from = 0;
    while (from < text.size()) {
        const size_t at = text.find('\n', from);
        const size_t end = at == std::string_view::npos ? text.size() : at;
        piece.append(text, from, end - from);
        if (at != std::string_view::npos) piece += "\r\n";
        // Steps over the line feed. For a last line without one, end is text.size(), so from
        // becomes larger than the size and the loop ends. The text has to come with bare line
        // feeds: each one gets a carriage return put before it, whatever stands there already.
        from = end + 1;
        if (piece.size() >= kPiece) {
            sink(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) sink(piece);
}

bool OneOf(char c, std::string_view set) {
    return c != 0 && set.find(c) != std::string_view::npos;
}

// The per-column state of the YAML pass.
struct ColumnYaml {
    // 'G' until LevelYamlBefore has written the column's entry in the lev section, ' ' from then
    // on. Column appends the component and service lists only in the second state, since they
    // continue that entry.
    char flag = 'G';
    int subCount = 3;
    int startLevel = 0;
    float foot = 0.0f;
    std::string subText = "nil";
    float subHeight = 0.0f;
    std::string components;
    std::string services;
};

// One of the export's files while it is written.  A file that cannot be
// made or written is reported and the other files are still written; the
// bytes meant for it are dropped from then on.
class Output {
public:
    // The constructor does not throw for a target that cannot be opened; it keeps the message, and
    // the object then swallows what is put into it. The walk can thus go on for the sake of the
    // other files.
    explicit Output(const fs::path& target) {
        try {
            file_.emplace(target);
        } catch (const std::exception& e) {
            error_ = e.what();
        }
    }
    // The text with every line ending as CR LF.
    void Put(std::string_view text) {
        if (!file_) return;
        try {
            WriteCrLf(text, [this](std::string_view piece) { file_->Write(piece); });
        } catch (const std::exception& e) {
            // Dropping the file here makes later calls of Put return at once and Commit return
            // false, so a file with a gap in it is never put in place.
            error_ = e.what();
            file_.reset();
        }
    }
    // True when the file now stands complete under its name.
    bool Commit() {
        if (!file_) return false;
        try {
            file_->Commit();
            return true;
        } catch (const std::exception& e) {
            error_ = e.what();
            file_.reset();
            return false;
        }
    }
    const std::string& Error() const { return error_; }

private:
    // Empty once opening, writing or committing has failed. As Put and Commit then do nothing,
    // error_ keeps the first failure and is not overwritten by a later one.
    std::optional<platform::AtomicFile> file_;
    std::string error_;
};

// Walks the document once and produces all three texts. An object is good for a single Run: the
// entry counters, the relation maps and the YAML sections are never reset, so a second Run would
// append to the first. The two outputs are borrowed and have to outlive it.
class Exporter {
public:
    // The XML and the CSV run to a hundred megabytes for a large building:
    // they go to their files a piece at a time (after a wall or a stripe once
    // about 1 MiB is gathered), so that the same buffer, warm in the cache,
    // takes each piece instead of fresh memory taking all of it.
    Exporter(CVELMDoc& doc, Output& xml, Output& csv, std::size_t pieceBytes)
        : doc_(doc), xmlOut_(xml), csvOut_(csv), spill_(pieceBytes) {}

    void Run() {
        // Twice the threshold, because Spill is called after a whole wall or stripe and the text
        // may be well past the threshold by then.
        xml_.reserve(2 * spill_);
        csv_.reserve(2 * spill_);
        xml_ += "<?xml version=\"1.0\" ?>\n<Tekrin>\n";
        LogPrintf("???? m_bModulFrameOptimization %d\n", doc_.ModularFrameOptimization ? 1 : 0);
        Walls();
        Stripes();
        xml_ += "</Tekrin>\n";
        // Hands over what is left, however short, with the closing tag; without it the end of both
        // files would be missing at the commit.
        Spill(true);
        // The walk meets columns, levels and stripes interleaved, while the YAML wants one block
        // for each kind. That is why each kind has its own string and the four are joined only
        // here, each behind its heading.
        yaml_ = "col:\n" + colYaml_ + "lev:\n" + levYaml_ + "wall:\n" + wallYaml_ + "stripe:\n" +
                stripeYaml_;
        LogPrintf("Push: %i   Pop: %i\n", pushes_, pops_);
    }

    std::string yaml_;

private:
    void Spill(bool all) {
        if (all || xml_.size() >= spill_) {
            xmlOut_.Put(xml_);
            xml_.clear();
        }
        if (all || csv_.size() >= spill_) {
            csvOut_.Put(csv_);
            csv_.clear();
        }
    }

    void Walls() {
        const int slots = doc_.m_Walls.GetSize();
        for (int i = 0; i < slots; ++i) {
            const c_Wall* wall = doc_.m_Walls.GetAt(i);
            if (!wall) continue;
            xml_ += CFormat("<%s Name=\"%s\" Thickness=\"%g\" DormerOffset=\"%g\" Layer=\"%d\">\n",
                            "Wall", X(wall->m_name).c_str(), double(wall->m_thickness),
                            double(wall->m_dormerOffset), wall->m_layer);
            // A circular wall gets its element with the attributes but no vertices, and no entry
            // in the YAML wall section.
            if (wall->m_kind != c_Wall::kCircularKind) {
                for (uint32_t k = 0; k < wall->PointCount(); ++k) {
                    const t_Point& p = wall->m_worldPoints[k];
                    xml_ += CFormat("<Vertex X=\"%.3f\" Y=\"%.3f\" Z=\"%.3f\"", p.x, p.y, p.z);
                    // The list of roof values may be shorter than the list of points; points
                    // beyond its end get none. dh is written only together with a db that is not
                    // zero.
                    if (k < wall->m_roofOutstanding.Count()) {
                        const RoofOutstanding& o = wall->m_roofOutstanding[k];
                        if (o.db != 0.0) {
                            xml_ += CFormat(" db=\"%.3f\"", o.db);
                            if (o.dh != 0.0) xml_ += CFormat(" dh=\"%.3f\"", o.dh);
                        }
                    }
                    xml_ += "/>\n";
                }
                WallYaml(*wall, i == slots - 1);
            }
            xml_ += CFormat("</%s>\n", "Wall");
            Spill(false);
        }
    }

    void WallYaml(const c_Wall& wall, bool lastSlot) {
        const std::string name = YamlScalar(wall.m_name);
        const double dx = wall.m_planEnd.x - wall.m_planStart.x;
        const double dy = wall.m_planEnd.y - wall.m_planStart.y;
        const double l = std::sqrt(dx * dx + dy * dy);
        double angle = 0.0;
        // A wall with practically no length in the plan keeps the angle 0, which also avoids the
        // division by zero.
        if (l > 0.0001) {
            // acos covers only 0 to 180 degrees, so the sign of dy picks the half: dx 0 and dy -5
            // give 90 first and then 360 - 90 = 270. The clamp keeps a quotient that rounding has
            // pushed just past 1 from turning into NaN.
            angle = std::acos(std::clamp(dx / l, -1.0, 1.0)) * 180.0 / kExportPi;
            if (dy < 0.0) angle = 360.0 - angle;
        }
        wallYaml_ += CFormat(
            "  %s:\n    :wall: %s\n    :posx: %.3f\n    :posy: %.3f\n    :posz: %.3f\n"
            "    :angle: %.3f\n",
            name.c_str(), name.c_str(), wall.m_boxMin.x, wall.m_boxMin.y, wall.m_boxMin.z, angle);
        if (lastSlot) wallYaml_ += "maxwall: " + name + "\n";
    }

    void Stripes() {
        // Each stripe's successor and predecessor, the last relation that
        // names it so, found in one pass over the relations.
        for (int i = 0; i < doc_.m_Relations.GetSize(); ++i) {
            const TRelation* r = doc_.m_Relations.GetAt(i);
            if (!r) continue;
            if (r->Prim_Connect_Kind == 'E') successor_[r->Prim_Stripe_No] = r;
            if (r->Sec_Connect_Kind == 'B') predecessor_[r->Sec_Stripe_No] = r;
        }
        mv_.LoadIdentity();
        for (int n = 0; n < doc_.m_StripeSettings.GetSize(); ++n) {
            const TStripeSettings* s = doc_.m_StripeSettings.GetAt(n);
            if (s == nullptr || s->System_ui.empty()) continue;
            const c_Wall* wall = doc_.GetWall(s->Wall_No);
            // Saves the identity matrix, so that the scaffold's shift and turn end with this
            // stripe and the next one starts from the origin again. The skip for missing settings
            // stands before it, which keeps Push and Pop paired.
            mv_.Push();
            LogPrintf("E System_ui (%s)", s->System_ui);
            xml_ += CFormat(
                "<%s Stripe_No=\"%i\" Related_Wall=\"%i\" Manufact_No=\"%i\" System_No=\"%i\" "
                "Wrench_Size=\"%i\" System_ui=\"%s\">\n",
                "Stripe", s->Stripe_No, s->Wall_No, s->Manufact_No, s->System_No, s->Wrench_Size,
                X(s->System_ui).c_str());
            xml_ += "<Settings>\n<Scaff_Model>Standard.tks</Scaff_Model>\n";
            // The quotation marks are part of the element's content: a Y_Abs of 250 is written as
            // "250" with them. The same holds for the other settings, the offsets, the staircases
            // and the priorities.
            xml_ += CFormat("<Stripe_Height>\"%i\"</Stripe_Height>\n", s->Y_Abs);
            xml_ += CFormat("<Wall_Distance>\"%i\"</Wall_Distance>\n", s->Wall_Distance);
            xml_ += CFormat("<Circle_Distance>\"%i\"</Circle_Distance>\n", s->Circle_Distance);
            xml_ += CFormat("<Eaves_Distance>\"%i\"</Eaves_Distance>\n", s->Eaves_Distance);
            xml_ += CFormat("<Roof_Distance>\"%i\"</Roof_Distance>\n", s->Roof_Distance);
            xml_ += "</Settings>\n";
            const TStripe* stripe = doc_.GetStripe(s->Stripe_No);
            if (stripe != nullptr) {
                xml_ += "<Offsets>\n";
                xml_ += CFormat("<LeftOffset>\"%i\"</LeftOffset>\n", stripe->LeftOverstand);
                xml_ += CFormat("<RightOffset>\"%i\"</RightOffset>\n", stripe->RightOverstand);
                xml_ += "</Offsets>\n";
            }
            for (const auto& staircase : s->Staircases) {
                if (staircase)
                    xml_ += CFormat("<Staircase>\"%i\"</Staircase>\n", staircase->Wall_Offset);
            }
            xml_ += "<LengthKinds>\n";
            for (const auto& kind : s->LengthKinds) {
                if (!kind) continue;
                xml_ += "<MeasurKind ident=\"" + KindText(kind->LengthKind) + "\">\n";
                for (const auto& m : kind->Lengths) {
                    if (m)
                        xml_ += CFormat("<Priority Measurement=\"%i\">\"%i\"</Priority>\n",
                                        m->Measurement, m->Priority);
                }
                xml_ += "</MeasurKind>\n";
            }
            xml_ += "</LengthKinds>\n";
            // A stripe without a scaffold still has its settings and length kinds in the XML, but
            // adds no rows to the CSV and nothing to the YAML.
            if (stripe != nullptr && stripe->Scaffold) Scaffold(*s, wall, *stripe);
            xml_ += CFormat("</%s>\n", "Stripe");
            mv_.Pop();
            Spill(false);
        }
    }

    // Writes the stripe's entry, with its neighbours as signed numbers. The sign comes from this
    // stripe's own overstand on that side: a RightOverstand of -20 and the successor 7 give "-7",
    // while 0 or more gives "+7". "NULL" stands where no relation names a neighbour. Run it after
    // Stripes has filled both maps.
    void StripeYaml(const TStripeSettings& s, const TStripe& stripe, const TScaffold& scaffold) {
        std::string pred = "NULL";
        std::string succ = "NULL";
        if (const auto r = successor_.find(s.Stripe_No); r != successor_.end())
            succ = CFormat("%c%i", stripe.RightOverstand < 0 ? '-' : '+', r->second->Sec_Stripe_No);
        if (const auto r = predecessor_.find(s.Stripe_No); r != predecessor_.end())
            pred = CFormat("%c%i", stripe.LeftOverstand < 0 ? '-' : '+', r->second->Prim_Stripe_No);
        const TDepth* first = scaffold.Depths.GetAt(0);
        stripeYaml_ += CFormat(
            "  %i:\n    :wall: %i\n    :leftx: %.3f\n    :lefty: %.3f\n    :angle: %.3f\n"
            "    :width: %.3f\n    :pred: %s\n    :succ: %s\n",
            s.Stripe_No, s.Wall_No, double(scaffold.X_Abs), double(scaffold.Z_Abs),
            double(scaffold.Y_Turn_Abs), double(first ? first->Width : 0.0f), pred.c_str(),
            succ.c_str());
    }

    void Scaffold(const TStripeSettings& s, const c_Wall* wall, const TStripe& stripe) {
        const TScaffold& sc = *stripe.Scaffold;
        mv_.Translate(sc.X_Abs, 0.0f, sc.Z_Abs);
        // RotateY turns the x axis towards -z, the plan angle runs the other way, hence 360 minus
        // the angle. With Y_Turn_Abs 90 the matrix turns by 270 and column 0 becomes (0, 0, 1):
        // the scaffold runs along +z. WriteArticle counts on this same sense when it turns the
        // article offsets by itself.
        mv_.RotateY(360.0f - sc.Y_Turn_Abs);
        // The model has y up, the host has z up. So the attribute Y takes Z_Abs and Z takes Y_Abs,
        // and the turn about the model's y axis becomes ZTurn. The components below swap m[13] and
        // m[14] for the same reason.
        xml_ +=
            CFormat("<Scaffold X=\"%.3f\" Y=\"%.3f\" Z=\"%.3f\" ZTurn=\"%.3f\">\n",
                    double(sc.X_Abs), double(sc.Z_Abs), double(sc.Y_Abs), double(sc.Y_Turn_Abs));
        const bool circular = wall != nullptr && wall->m_kind == c_Wall::kCircularKind;
        for (int d = 0; d < sc.Depths.GetSize(); ++d) {
            const TDepth* depth = sc.Depths.GetAt(d);
            if (!depth) continue;
            if (d == 0) StripeYaml(s, stripe, sc);
            // Has to be set before the columns are written: Component takes the depth's width from
            // it.
            depthOf_ = depth;
            float x = depth->X_Rel;
            float z = depth->Z_Rel;
            float turn = depth->Y_Turn_Rel;
            xml_ += CFormat("<Depth index=\"%i\" width=\"%.3f\" width_kind=\"%s\">\n", d,
                            double(depth->Width), KindText(depth->W_Kind).c_str());
            for (int c = 0; c < depth->Columns.GetSize(); ++c) {
                const TColumn* column = depth->Columns.GetAt(c);
                if (!column) continue;
                // Column offsets are relative to the column before, so they are summed up: X_Rel
                // values of 0, 3 and 2.5 on a depth at 0 give x = 0, 3 and 5.5. An empty slot adds
                // nothing, but its index stays unused.
                x += column->X_Rel;
                z += column->Z_Rel;
                turn += column->Y_Turn_Rel;
                // One correction is enough as long as a single step is less than a full turn: 350
                // + 20 = 370 becomes 10. Component relies on an unturned column having exactly 0
                // here.
                if (turn >= 360.0f) {
                    turn -= 360.0f;
                } else if (turn < 0.0f) {
                    turn += 360.0f;
                }
                // A column of kind 'A' is measured by its distance from the previous column
                // instead of its Length.
                const float length = column->L_Kind == 'A' ? column->X_Rel : column->Length;
                xml_ += CFormat("<Column index=\"%i\" length=\"%.3f\" length_kind=\"%s\">\n", c,
                                double(length), KindText(column->L_Kind).c_str());
                if (column->L_Kind != 'X') {
                    // An 'A' column at index 1 gets its position with a minus sign: X_Rel 0.7 is
                    // written as length 0.700 in the XML and as pos -0.700 in the YAML.
                    const float pos = column->L_Kind == 'A' && c == 1 ? -length : length;
                    const std::string angle = circular ? CFormat("%.3f", double(turn)) : "nil";
                    colYaml_ += CFormat(
                        "  %i:\n    :colno: %i\n    :wall: %i\n    :type: %s\n    :pos: %.3f\n"
                        "    :angle: %s\n",
                        colEntries_++, c, s.Wall_No, YamlScalar(Char(column->L_Kind)).c_str(),
                        double(pos), angle.c_str());
                }
                Column(s, sc, *column, c, x, z, turn);
                xml_ += "</Column>\n";
            }
            xml_ += "</Depth>\n";
        }
        xml_ += "</Scaffold>\n";
    }

    // Writes the levels of one column from bottom to top. h is the running height: it starts at
    // the scaffold's Y_Abs and grows by each Y_Rel, so Y_Abs 0 with Y_Rel 0.3 and 2.0 gives levels
    // at 0.3 and 2.3.
    void Column(const TStripeSettings& s, const TScaffold& sc, const TColumn& column, int c,
                float x, float z, float turn) {
        ColumnYaml y;
        y.foot = sc.Y_Abs;
        float h = sc.Y_Abs;
        const TLevel* below = nullptr;
        for (int l = 0; l < column.Levels.GetSize(); ++l) {
            const TLevel* level = column.Levels.GetAt(l);
            if (!level) continue;
            // The nearest existing level beneath, with empty slots passed over; null for the
            // lowest one. PlaceOrigin needs it to place the component.
            const TLevel* under = below;
            below = level;
            // Called before h grows, because it expects the height of the level below and adds
            // Y_Rel itself where it needs the new one.
            LevelYamlBefore(s, column, *level, l, c, h, y);
            h += level->Y_Rel;
            xml_ += CFormat(
                "<Level index=\"%i\" dZ=\"%.3f\" Z=\"%.3f\" height=\"%.3f\" height_kind=\"%s\" "
                "width=\"%.3f\" width_kind=\"%s\" width_in=\"%.3f\" width_out=\"%.3f\" "
                "level_kind=\"%s\" erection_no=\"%i\" dismantle_no=\"%i\">\n",
                l, double(level->Y_Rel), double(h), double(level->Height),
                KindText(level->H_Kind).c_str(), double(level->Width),
                KindText(level->W_Kind).c_str(), double(level->Width_I), double(level->Width_A),
                KindText(level->Level_Kind).c_str(), level->Erection_No, level->Dismantlement_No);
            std::string comps;
            std::string servs;
            for (int k = 0; k < level->Components.GetSize(); ++k) {
                TComponent* comp = level->Components.GetAt(k);
                if (!comp) continue;
                // The level is passed as writable since the article optimisation counts its
                // replacements in the level's DeltaArticles.
                Component(s, sc, column, *const_cast<TLevel*>(level), under, *comp, k, c, l, x, z,
                          h, turn);
                if (!comps.empty()) comps += ",";
                // Both lists get one element per component, also for one that Component left out
                // for want of a construction, so they stay parallel: components HR and AM with
                // services 3 and 0 give [HR,AM] and [3,0].
                comps += YamlScalar(Char(comp->Field_Kind) + Char(comp->Ext_Kind));
                if (!servs.empty()) servs += ",";
                servs += CFormat("%i", comp->Service_No);
            }
            xml_ += "</Level>\n";
            // Levels of kind 'X' have no bracket in the YAML lists, although their components are
            // written to the XML and the CSV.
            if (level->Level_Kind != 'X') {
                if (!y.components.empty()) y.components += ",";
                y.components += "[" + comps + "]";
                if (!y.services.empty()) y.services += ",";
                y.services += "[" + servs + "]";
            }
        }
        if (y.flag == ' ')
            levYaml_ += "    :comp: [" + y.components + "]\n    :serv: [" + y.services + "]\n";
    }

    // Gathers what the column's lev entry needs and writes that entry at the first level that
    // qualifies. Values found on later levels no longer reach its foot, sub, lev and start lines.
    // h is the height before this level's Y_Rel is added.
    void LevelYamlBefore(const TStripeSettings& s, const TColumn& column, const TLevel& level,
                         int l, int c, float h, ColumnYaml& y) {
        if (level.Level_Kind == 'X') {
            // Levels of kind 'X' raise the foot of the column: a Y_Abs of 0 and one such level
            // with Y_Rel 0.5 give the foot 0.5.
            y.foot += level.Y_Rel;
        } else if (y.startLevel == 0) {
            y.startLevel = l;
        }
        // Remembers the height of the latest 'A' or 'P' level. A short 'S' level writes this value
        // as sub, so this line has to run before that test.
        if (level.H_Kind == 'A' || level.H_Kind == 'P') y.subHeight = level.Y_Rel + h;
        if (level.Level_Kind != 'X' && level.H_Kind == 'S' && level.Height < 2.0f) {
            y.subText = CFormat("%.3f", double(y.subHeight));
            ++y.subCount;
        }
        // An 'S' level counts only at exactly 2.0, which a float holds exactly; a 'D' level counts
        // from 2.0 upwards.
        const bool working = (level.H_Kind == 'S' && level.Height == 2.0f) ||
                             (level.H_Kind == 'D' && level.Height >= 2.0f);
        if (y.flag != ' ' && OneOf(level.Level_Kind, "GZA") && working) {
            if (column.L_Kind == 'X') y.foot -= 0.1f;
            levYaml_ += CFormat(
                "  %i:\n    :colno: %i\n    :wall: %i\n    :foot: %.3f\n    :sub: %s\n"
                "    :lev: %.3f\n    :start: %i\n",
                levEntries_++, c, s.Wall_No, double(y.foot), y.subText.c_str(), double(h),
                y.startLevel);
            y.flag = ' ';
        }
        // The count starts at 3 and grows by one for a short 'S' level and by one for a 'Z' level:
        // one of each below an 'A' level gives 5. The 'A' level writes the count reached by then.
        if (level.Level_Kind == 'Z') ++y.subCount;
        if (level.Level_Kind == 'A') levYaml_ += CFormat("    :cnt: %i\n", y.subCount);
    }

    // Depth offset of a component across the scaffold.
    static float DepthOffset(const TLevel& level, const TComponent& comp, float w) {
        const char e = comp.Ext_Kind;
        const char f = comp.Field_Kind;
        float o;
        if (f == 'H') {
            if (OneOf(e, "lmyuadg")) {
                o = -w;
            } else {
                // A negative level width moves the component: Width -0.3 with w = 0.7 gives o =
                // 0.3 - 0.7 = -0.4 and the result 0.4. A width of 0 or more leaves it at 0.
                o = level.Width >= 0.0f ? 0.0f : std::fabs(level.Width) - w;
            }
        } else if (f == 'A') {
            o = OneOf(e, "adg") ? 0.0f : level.Width_A;
        } else {
            o = -w;
            // For these letters the inner width comes on top of the depth: w = 0.7 and Width_I =
            // 0.3 give o = -1.0 and the result 1.0.
            if (OneOf(e, "adg")) o -= level.Width_I;
        }
        // Applied on top of the cases above: Width 1.0 and w = 0.7 with o = 0 from field 'H' give
        // o = 0.3, so the result is -0.3. The letters listed here keep the value found before.
        if (level.W_Kind == 'D' && !OneOf(e, "Vadglmyu")) o = level.Width + o - w;
        return -o;
    }

    // Moves to the component's origin as the views place it
    // (PlaceComponentOrigin); the export's own letters 'h' (with the toe
    // boards, at the level's base) and 'e' (with the side protection, at its
    // top), and the bridging ledgers of manufacturers 15 and 16 (without the
    // depth offset), as the host reads them.
    void PlaceOrigin(const TStripeSettings& s, const TColumn& column, const TLevel& level,
                     const TLevel* below, const TComponent& comp, float bx, float by, float bz,
                     float o) {
        ComponentOrigin at = PlaceComponentOrigin(comp, column, level, below);
        const char e = comp.Ext_Kind;
        // These two replace the shared placement completely. The height handed in is that of the
        // level itself, so minus Height leads down to its base and 0.0 stays at its top.
        if (e == 'h') at = {-double(column.Length), -double(level.Height), true};
        if (e == 'e') at = {-double(column.Length), 0.0, true};
        if ((e == 'U' || e == 'u') && (s.Manufact_No == 15 || s.Manufact_No == 16))
            at.across = false;
        mv_.Translate(bx + float(at.along), by + float(at.up), bz + (at.across ? o : 0.0f));
    }

    // Writes one component with its articles. A component for which the catalogue has no
    // construction is left out of the XML and the CSV. Both early returns come before Push, so the
    // stack and the two logged counters stay balanced.
    void Component(const TStripeSettings& s, const TScaffold& sc, const TColumn& column,
                   TLevel& level, const TLevel* below, const TComponent& comp, int k, int c, int l,
                   float x, float z, float h, float turn) {
        const int index = doc_.m_Constructions.FindForComponent(column, level, comp);
        if (index < 0) return;
        const TConstruction* construction = doc_.m_Constructions.GetAt(index);
        if (construction == nullptr) return;
        mv_.Push();
        ++pushes_;
        float bx = x, by = h, bz = z;
        // In a turned column the origin moves to the column first and is turned there; the
        // component's own offsets then run along the turned axes and start from 0. Without a turn
        // the column's position and the offsets go into a single Translate.
        if (turn != 0.0f) {
            mv_.Translate(x, h, z);
            mv_.RotateY(360.0f - turn);
            bx = by = bz = 0.0f;
        }
        const TDepth* depth = depthOf_;
        const float w = depth ? depth->Width : 0.0f;
        const float o = DepthOffset(level, comp, w);
        PlaceOrigin(s, column, level, below, comp, bx, by, bz, o);
        // Refers to the top matrix inside the stack's vector. Nothing is pushed while it is in
        // use; a Push could move the matrices and leave it dangling.
        const auto& m = mv_.Top();
        xml_ += CFormat(
            "<Component index=\"%i\" X=\"%.3f\" Y=\"%.3f\" Z=\"%.3f\" dZTurn=\"%.3f\" "
            "Ext_Kind=\"%s\" Ext_Type=\"%i\" LeftRightMirror=\"%i\" Service_No=\"%i\" "
            "width_kind=\"%s\" Field_Kind=\"%s\" Neighbour_Kind=\"%s\" Special_Measur=\"%.3f\">\n",
            k, double(m[12]), double(m[14]), double(m[13]), double(turn),
            KindText(comp.Ext_Kind).c_str(), comp.Ext_Typ, comp.LeftRightMirror ? 1 : 0,
            comp.Service_No, KindText(comp.W_Kind).c_str(), KindText(comp.Field_Kind).c_str(),
            KindText(comp.Neighbour_Kind).c_str(), comp.Special_Measure / 1000.0);
        const bool optimised =
            comp.Ext_Kind == 'R' && comp.Field_Kind == 'H' && doc_.ModularFrameOptimization;
        if (optimised) {
            // Each component starts with fresh counts. Without the reset the second component of a
            // level would find the replacements used up by the first and keep its old articles.
            for (auto& delta : level.DeltaArticles) {
                if (delta) delta->used = 0;
            }
        }
        for (const TArticlePosition& p : construction->ArticlePosition) {
            Articles(s, sc, column, level, comp, p, c, l, turn, optimised);
        }
        mv_.Pop();
        ++pops_;
        xml_ += "</Component>\n";
    }

    // Writes the articles for one catalogue position: the position's own article, or the
    // optimisation's replacements. An entry with a negative count takes articles away, one with a
    // positive count adds them. With -2 for the old and +3 for the new article, the first old
    // position writes three new ones, the second writes nothing and a third stays as it is.
    void Articles(const TStripeSettings& s, const TScaffold& sc, const TColumn& column,
                  TLevel& level, const TComponent& comp, const TArticlePosition& p, int c, int l,
                  float turn, bool optimised) {
        ArticleName name = ExportArticleName(p.Name, s.Manufact_No);
        // The host's dZ is up: the catalogue's Z (its positions run X along,
        // Y across, Z up).
        float dz = p.Z_Rel;
        if (!optimised) {
            WriteArticle(s, sc, column, level, comp, p, name, dz, c, l, turn);
            return;
        }
        // Removed and added articles belong together by their width, which is compared exactly
        // with the position's Z_Rel.
        const auto matches = [&](const TDeltaArticle& d) { return d.width == p.Z_Rel; };
        bool replace = false;
        for (auto& slot : level.DeltaArticles) {
            TDeltaArticle* d = slot.get();
            if (!d || !matches(*d) || !d->article) continue;
            if (TArticle::MakeKey(d->article->Manufact_No, d->article->Article_ID) != p.Name)
                continue;
            // used runs down from 0 to the negative count; once they are equal, further positions
            // with this article are no longer replaced.
            if (d->count < 0 && d->count != d->used) {
                --d->used;
                replace = true;
                break;
            }
            // A count of 0 keeps the article and only gives it another height.
            if (d->count == 0) {
                dz = d->value;
                break;
            }
        }
        if (!replace) {
            WriteArticle(s, sc, column, level, comp, p, name, dz, c, l, turn);
            return;
        }
        // Writes all outstanding additions of this width at the first replaced position. Each
        // round uses up one piece, so the loop ends when every matching used has reached its
        // count.
        for (int n = 0; n < kMaxReplacements; ++n) {
            TDeltaArticle* added = nullptr;
            for (auto& slot : level.DeltaArticles) {
                TDeltaArticle* d = slot.get();
                if (d && d->article && matches(*d) && d->count > 0 && d->count != d->used) {
                    added = d;
                    break;
                }
            }
            if (added == nullptr) return;
            // Only the article number and the height change. The letter in front, the other
            // offsets, the turns and the KeyText remain those of the replaced position.
            name.p2 = "." + added->article->Article_ID;
            ++added->used;
            dz = added->value;
            LogPrintf("     Col[ %d ]  Lev[ %d ]   ersetze %s   durch   %s  %s", c, l, p.Name,
                      added->article->Article_ID, added->article->Article_Name);
            WriteArticle(s, sc, column, level, comp, p, name, dz, c, l, turn);
        }
    }

    // Writes one article twice: to the XML relative to its component, and to the CSV with its
    // absolute place in the plan. The caller must still have the component's matrix on top of the
    // stack.
    void WriteArticle(const TStripeSettings& s, const TScaffold& sc, const TColumn& column,
                      const TLevel& level, const TComponent& comp, const TArticlePosition& p,
                      const ArticleName& name, float dz, int c, int l, float turn) {
        const std::string full = name.p1 + name.p2;
        xml_ += CFormat(
            "   <Article name=\"%s\" dX=\"%.3f\" dY=\"%.3f\" dZ=\"%.3f\" dXTurn=\"%.3f\" "
            "dYTurn=\"%.3f\" dZTurn=\"%.3f\"/>\n",
            X(full).c_str(), double(p.X_Rel), double(p.Y_Rel), double(dz), double(p.X_Turn_Rel),
            double(p.Z_Turn_Rel), double(p.Y_Turn_Rel));

        // The article CSV: absolute placement in the plan.
        float sx = 0.0f, sz = 1.0f, sz0 = 0.0f, t0 = 0.0f;
        int mirror = comp.LeftRightMirror ? 1 : 0;
        // A mirrored 'D' or 'd' component is resolved into shift and turn here, which is why the
        // mirror flag goes out as 0. With Length 3, X_Rel 0, Y_Rel 0.2 and no turn, a is 0 + 3 =
        // 3, b is -0.2 + 0.4 = 0.2 and the turn grows by 180. At a turn of exactly 270, b changes
        // its sign instead and no turn is added.
        if (comp.LeftRightMirror && (comp.Ext_Kind == 'D' || comp.Ext_Kind == 'd')) {
            sz = -1.0f;
            sx = column.Length;
            if (p.Y_Turn_Rel == 270.0f) {
                if (p.X_Rel > 0.0f) sx = -column.Length;
            } else {
                t0 = 180.0f;
                sz0 = 2.0f * p.Y_Rel;
            }
            mirror = 0;
        }
        // Turns the offset (a, b) by the column's and the scaffold's angle together: u = a cos - b
        // sin and v = a sin + b cos. At 90 degrees the offset (1, 0) becomes (0, 1). m[12] and
        // m[14] already hold the component's place, so only the offset is turned.
        const float theta = float((turn + sc.Y_Turn_Abs) * kExportPi / 180.0);
        const float quarter = float(90.0 * kExportPi / 180.0);
        const float a = p.X_Rel + sx;
        const float b = sz * p.Y_Rel + sz0;
        const float u = b * std::cos(theta + quarter) + a * std::cos(theta);
        const float v = b * std::sin(theta + quarter) + a * std::sin(theta);
        const auto& m = mv_.Top();
        // -1 marks rows without a level value; it is filled for 'M' components whose article
        // prefix ExportArticleName could resolve to something other than "X".
        float levelValue = -1.0f;
        if (comp.Ext_Kind == 'M' && name.p1 != "X") levelValue = level.Y_Rel;
        // The order of the fields is the file's format, which has no heading row. The turn is the
        // plain sum and may pass 360: a scaffold at 270, an article at 90 and the mirror's 180
        // give 540.
        csv_ +=
            CsvField(s.System_ui) + CFormat(",%i,%i,%i,", s.Stripe_No, c, l) +
            CsvField(Char(comp.Field_Kind) + Char(comp.Ext_Kind)) +
            CFormat(",%i,", comp.Service_No) + CsvField(full) +
            CFormat(",%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%i,", double(m[12] + u), double(m[14] + v),
                    double(m[13] + dz), double(p.X_Turn_Rel), double(-p.Z_Turn_Rel),
                    double(turn + sc.Y_Turn_Abs + p.Y_Turn_Rel + t0), double(levelValue), mirror) +
            CsvField(p.KeyText) + "\n";
    }

    CVELMDoc& doc_;
    Output& xmlOut_;
    Output& csvOut_;
    const std::size_t spill_;
    std::string xml_, csv_;
    // The depth whose columns are being written (for the depth offset).
    const TDepth* depthOf_ = nullptr;
    ModelView mv_;
    std::string colYaml_, levYaml_, wallYaml_, stripeYaml_;
    int colEntries_ = 0;
    int levEntries_ = 0;
    int pushes_ = 0;
    int pops_ = 0;
    // Keyed by stripe number. The pointers are borrowed from the document's relations, which must
    // not change during the run.
    std::unordered_map<int32_t, const TRelation*> successor_, predecessor_;
};

}  // namespace

// "out/plan.xml" gives "plan.csv" and "planColLev.yaml" in the same folder. The endings are
// appended to the stem, so "a.b.xml" keeps its inner dot and gives "a.b.csv". If the absolute path
// cannot be formed, the path is used as given.
HostExportPaths HostExportPathsFor(const fs::path& path) {
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    if (ec) full = path;
    const fs::path folder = full.parent_path();
    const std::string title = full.stem().string();
    return {full, folder / (title + ".csv"), folder / (title + "ColLev.yaml")};
}

// Splits a key at its first dot and puts a letter for the manufacturer in place of the part before
// it; the dot stays with the second part. "12.4005" for manufacturer 1 gives "L" and ".4005". A
// key without a dot becomes "_" and the whole key. Several manufacturers share a letter, so the
// number cannot be read back from the name.
ArticleName ExportArticleName(std::string_view key, int32_t n) {
    const std::size_t dot = key.find('.');
    if (dot == std::string_view::npos) return {"_", std::string(key)};
    const std::string_view before = key.substr(0, dot);
    ArticleName name{"", std::string(key.substr(dot))};
    // A prefix of one or two characters gets the capital letter; its content is not looked at,
    // only the manufacturer number decides.
    if (before.size() == 1 || before.size() == 2) {
        switch (n) {
            case 1:
                name.p1 = "L";
                break;
            case 2:
                name.p1 = "R";
                break;
            case 3:
                name.p1 = "P";
                break;
            case 4:
                name.p1 = "H";
                break;
            case 5:
                name.p1 = "U";
                break;
            case 6:
                name.p1 = "A";
                break;
            case 7:
                name.p1 = "7";
                break;
            case 8:
                name.p1 = "B";
                break;
            case 9:
                name.p1 = "9";
                break;
            case 12:
                name.p1 = "R";
                break;
            case 15:
                name.p1 = "R";
                break;
            case 16:
                name.p1 = "T";
                break;
            case 17:
                name.p1 = "P";
                break;
            case 18:
                name.p1 = "A";
                break;
            case 19:
                name.p1 = "M";
                break;
            case 20:
                name.p1 = "B";
                break;
            case 21:
                name.p1 = "R";
                break;
            case 22:
                name.p1 = "C";
                break;
            default:
                name.p1 = "?";
                break;
        }
        return name;
    }
    // Longer prefixes, and an empty one, get the small letter. For the manufacturers listed here
    // the number decides again; for the others the prefix itself is read below.
    switch (n) {
        case 12:
        case 15:
        case 21:
            name.p1 = "r";
            return name;
        case 16:
            name.p1 = "t";
            return name;
        case 17:
            name.p1 = "p";
            return name;
        case 18:
            name.p1 = "a";
            return name;
        case 19:
            name.p1 = "m";
            return name;
        case 20:
            name.p1 = "b";
            return name;
        case 22:
            name.p1 = "c";
            return name;
        default:
            break;
    }
    const auto q = platform::ParseInt(before);
    static constexpr std::string_view kLetters = "lrphua7b9";
    // 101 to 109 pick the small counterpart of the capitals for 1 to 9: 103 takes index 2 and
    // gives "p". A prefix that is no number or lies outside the range gives "X", which
    // WriteArticle tests for.
    if (q && *q >= 101 && *q <= 109) {
        name.p1 = std::string(1, kLetters[std::size_t(*q - 101)]);
    } else {
        name.p1 = "X";
    }
    return name;
}

// Text without a comma, quotation mark or line break goes out unchanged. Otherwise it is put in
// quotation marks and those inside are doubled: 5"x2 stays bare of commas but still becomes
// "5""x2".
std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Leaves a text bare only if none of its characters could be taken for YAML syntax. An empty text,
// blanks at either end, a leading '-' or '?' and a lone "~" are quoted too. "Nord: 1" is quoted
// because of its colon.
std::string YamlScalar(std::string_view text) {
    bool plain = !text.empty() && text.front() != ' ' && text.back() != ' ' &&
                 text.front() != '-' && text.front() != '?' && text != "~";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool ok = u >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '+' || c == '-' ||
                        c == ' ' || c == '/' || c == '(' || c == ')';
        plain = plain && ok;
    }
    if (plain) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Inside double quotes YAML reads the backslash as an escape, so it and the quotation mark
        // are escaped; a line feed becomes \x0a. Bytes from 0x80 up are copied as they are.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            out += CFormat("\\x%02x", unsigned(u));
        } else {
            out += c;
        }
    }
    return out + "\"";
}

HostExportResult ExportForHost(CVELMDoc& doc, const fs::path& path) {
    return ExportForHost(doc, path, std::size_t(1) << 20);
}

// Runs the walk and then commits the files one by one, so one can fail while the others stand; the
// flags in the result tell which did. pieceBytes only changes how often text is handed on, not
// what the files contain.
HostExportResult ExportForHost(CVELMDoc& doc, const fs::path& path, std::size_t pieceBytes) {
    HostExportResult result;
    const HostExportPaths paths = HostExportPathsFor(path);
    std::string yaml;
    {
        // Files not committed (the export stopped) leave no temporary and
        // their old contents.
        Output xml(paths.xml);
        Output csv(paths.csv);
        Exporter exporter(doc, xml, csv, std::max<std::size_t>(pieceBytes, 1));
        try {
            exporter.Run();
        } catch (const std::exception& e) {
            // A text that XML cannot hold (a control character in a name).
            result.error = std::string("export not made: ") + e.what();
            TranslatedMessageBox(208, "Error Opening File  '%s'", paths.xml.string());
            // Leaves before either Commit and before the YAML is written, so a walk that broke off
            // does not replace any of the three files.
            return result;
        }
        const auto report = [&](const Output& out) {
            if (out.Error().empty()) return;
            // Messages of several failed files are joined: the second follows the first after ";
            // ".
            if (!result.error.empty()) result.error += "; ";
            result.error += out.Error();
        };
        result.xml = xml.Commit();
        report(xml);
        if (!result.xml) TranslatedMessageBox(208, "Error Opening File  '%s'", paths.xml.string());
        result.csv = csv.Commit();
        report(csv);
        // Taken out before the block ends, since the exporter and its buffers go with it. The YAML
        // is still written when the XML or the CSV could not be.
        yaml = std::move(exporter.yaml_);
    }
    try {
        platform::WriteFileAtomicFrom(
            paths.yaml, [&](const platform::FileSink& sink) { WriteCrLf(yaml, sink); });
        result.yaml = true;
    } catch (const std::exception& e) {
        if (!result.error.empty()) result.error += "; ";
        result.error += e.what();
    }
    return result;
}

}  // namespace exchange
