/*
 * Reads a flight plan from XML text and turns it into a title, a description, a cruising altitude
 * and a list of waypoints with positions in decimal degrees. readPlanFile loads the bytes and
 * hands them to parsePlanText, which checks the encoding, has XmlReader build a tree of
 * XmlElement, and then picks the elements it knows out of that tree. parseCoordinate converts the
 * position texts. The first problem ends the work with false and a message, which carries a line
 * number where one is known and gets the path in front from readPlanFile.
 */
#include "sim/gps/plan_file.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "sim/gps/trim.h"

namespace sim {

namespace {

// Bounds the recursion of XmlReader::element, so a deeply nested file gives an error instead of
// exhausting the stack. The root has depth 0, so 33 levels pass and the next one fails.
constexpr int kMaxDepth = 32;

// One node of the parsed tree. The text joins the character data directly inside the element,
// pieces before and after children included, but not the children's own text. Strings are copies,
// so the tree does not depend on the source text.
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<XmlElement> children;
    int line = 0;

    // First direct child with exactly this name, or null. The pointer goes into the children
    // vector and is good only while the tree lives unchanged.
    const XmlElement* child(std::string_view n) const {
        for (const XmlElement& c : children) {
            if (c.name == n) {
                return &c;
            }
        }
        return nullptr;
    }
    // Repeated attributes are all stored by the reader; the first one wins here.
    const std::string* attribute(std::string_view n) const {
        for (const auto& a : attributes) {
            if (a.first == n) {
                return &a.second;
            }
        }
        return nullptr;
    }
};

// Encodes one code point. The degree sign 0xB0 takes the two-byte branch: 0xB0 >> 6 is 2, giving
// C2, and the low six bits 0x30 give B0, the pair parseCoordinate looks for. The caller limits the
// code to 0x10FFFF, which fits the four-byte form.
void appendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A small XML reader: elements, attributes, text with the predefined and numeric entities,
// comments, CDATA, processing instructions and a DOCTYPE line. No namespaces, no DTD.
class XmlReader {
  public:
    // Holds a view of the text and a reference to the error string, so both must outlive the
    // reader. Position and line are not reset, so a reader serves one document.
    XmlReader(std::string_view text, std::string& error) : s_(text), error_(error) {}

    // One root element, with nothing but whitespace, comments, processing instructions and DOCTYPE
    // before and after it.
    bool document(XmlElement& root) {
        if (!misc()) {
            return false;
        }
        if (atEnd() || s_[pos_] != '<') {
            return fail("the file does not start with an XML element");
        }
        if (!element(root, 0)) {
            return false;
        }
        if (!misc()) {
            return false;
        }
        if (!atEnd()) {
            return fail("unexpected text after the end of <" + root.name + ">");
        }
        return true;
    }

  private:
    bool atEnd() const { return pos_ >= s_.size(); }
    // pos_ never passes the end of the text, so substr cannot throw; near the end it returns a
    // shorter piece, which simply does not match.
    bool startsWith(std::string_view p) const { return s_.substr(pos_, p.size()) == p; }

    // Reports the line of the current position. Methods that want an earlier line in the message,
    // such as an unclosed tag, add it to the text themselves.
    bool fail(const std::string& what) {
        error_ = "line " + std::to_string(line_) + ": " + what;
        return false;
    }

    // Keeps line_ in step with pos_. Anything that may contain a newline has to be passed through
    // here, or later messages name the wrong line.
    void advance(std::size_t n) {
        for (std::size_t i = 0; i < n && pos_ < s_.size(); ++i) {
            if (s_[pos_++] == '\n') {
                ++line_;
            }
        }
    }

    void skipSpace() {
        while (!atEnd() && std::isspace(static_cast<unsigned char>(s_[pos_]))) {
            advance(1);
        }
    }

    // When the terminator is missing the position does not move, so the message names the line
    // where the comment or section began.
    bool skipPast(std::string_view terminator, const char* what) {
        std::size_t end = s_.find(terminator, pos_);
        if (end == std::string_view::npos) {
            return fail(std::string("unterminated ") + what);
        }
        advance(end + terminator.size() - pos_);
        return true;
    }

    // Whitespace, comments, processing instructions and DOCTYPE between elements.
    bool misc() {
        while (true) {
            skipSpace();
            if (startsWith("<!--")) {
                if (!skipPast("-->", "comment")) {
                    return false;
                }
            } else if (startsWith("<?")) {
                if (!skipPast("?>", "processing instruction")) {
                    return false;
                }
            } else if (startsWith("<!DOCTYPE")) {
                if (!skipPast(">", "DOCTYPE")) {
                    return false;
                }
            } else {
                return true;
            }
        }
    }

    // Bytes from 0x80 up are accepted, which lets UTF-8 names through without decoding them. The
    // cast matters because isalnum is undefined for negative values other than EOF.
    static bool nameChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' ||
               c == ':' || (static_cast<unsigned char>(c) >= 0x80);
    }

    // Returns false without setting an error; the callers know what was expected and write the
    // message. Moving pos_ directly is fine because no name character is a newline.
    bool name(std::string& out) {
        std::size_t start = pos_;
        while (!atEnd() && nameChar(s_[pos_])) {
            ++pos_;
        }
        if (pos_ == start) {
            return false;
        }
        out.assign(s_.substr(start, pos_ - start));
        return true;
    }

    bool entity(std::string& out) {
        std::size_t end = s_.find(';', pos_);
        // Expects to stand on the '&'. The limit allows at most 11 characters up to the semicolon,
        // enough for "#x10FFFF", and keeps a stray '&' from pairing with a semicolon much further
        // on.
        if (end == std::string_view::npos || end - pos_ > 12) {
            return fail("'&' that does not start an entity (write &amp;)");
        }
        std::string_view e = s_.substr(pos_ + 1, end - pos_ - 1);
        if (e == "amp") {
            out += '&';
        } else if (e == "lt") {
            out += '<';
        } else if (e == "gt") {
            out += '>';
        } else if (e == "quot") {
            out += '"';
        } else if (e == "apos") {
            out += '\'';
        } else if (e.size() > 1 && e[0] == '#') {
            // For "&#xB0;" the digits are "B0" in base 16, for "&#176;" they are "176" in base 10;
            // both give code 176.
            std::string digits(e.substr(e[1] == 'x' || e[1] == 'X' ? 2 : 1));
            int base = e[1] == 'x' || e[1] == 'X' ? 16 : 10;
            char* stop = nullptr;
            unsigned long code = std::strtoul(digits.c_str(), &stop, base);
            // Zero is refused so that a reference cannot bring in the NUL that parsePlanText
            // rejects in the raw text. A number too large for strtoul comes back as its maximum
            // and fails the upper limit.
            if (digits.empty() || *stop != '\0' || code == 0 || code > 0x10FFFF) {
                return fail("bad character reference &" + std::string(e) + ";");
            }
            appendUtf8(out, code);
        } else {
            return fail("unknown entity &" + std::string(e) + ";");
        }
        advance(end + 1 - pos_);
        return true;
    }

    bool attributeValue(std::string& out) {
        if (atEnd() || (s_[pos_] != '"' && s_[pos_] != '\'')) {
            return fail("attribute value must be quoted");
        }
        // The value ends at the same quote that opened it, so the other kind can appear inside
        // unescaped.
        char quote = s_[pos_];
        advance(1);
        while (!atEnd() && s_[pos_] != quote) {
            if (s_[pos_] == '&') {
                if (!entity(out)) {
                    return false;
                }
            } else if (s_[pos_] == '<') {
                return fail("'<' inside an attribute value");
            } else {
                out += s_[pos_];
                advance(1);
            }
        }
        if (atEnd()) {
            return fail("unterminated attribute value");
        }
        advance(1);
        return true;
    }

    // Parses one element from its '<' to just past its end tag, calling itself for children. The
    // caller must stand on the '<', because it is skipped without a check. After false the element
    // is only partly filled and the whole parse is given up.
    bool element(XmlElement& e, int depth) {
        if (depth > kMaxDepth) {
            return fail("elements nested too deeply");
        }
        // Taken before the tag is read, so messages point to where the element opens even if its
        // attributes span several lines.
        e.line = line_;
        advance(1);  // '<'
        if (!name(e.name)) {
            return fail("expected an element name after '<'");
        }
        while (true) {
            skipSpace();
            if (atEnd()) {
                return fail("unexpected end of file inside the tag <" + e.name + ">");
            }
            if (startsWith("/>")) {
                advance(2);
                // A self-closing element ends here with empty text and no children.
                return true;
            }
            if (s_[pos_] == '>') {
                advance(1);
                break;
            }
            std::string attrName;
            if (!name(attrName)) {
                // Reading s_[pos_] is in bounds: the end was ruled out above, and a failed name()
                // consumes nothing.
                return fail("unexpected character '" + std::string(1, s_[pos_]) + "' in the tag <" +
                            e.name + ">");
            }
            skipSpace();
            if (atEnd() || s_[pos_] != '=') {
                return fail("attribute " + attrName + " of <" + e.name + "> has no value");
            }
            advance(1);
            skipSpace();
            std::string value;
            if (!attributeValue(value)) {
                return false;
            }
            e.attributes.emplace_back(std::move(attrName), std::move(value));
        }
        // Content.
        while (true) {
            if (atEnd()) {
                return fail("unexpected end of file: <" + e.name + "> (line " +
                            std::to_string(e.line) + ") is not closed");
            }
            char c = s_[pos_];
            // The order of the branches matters: comments, CDATA, processing instructions and end
            // tags also start with '<', so they must be tested before the last branch takes it for
            // a child element.
            if (c == '&') {
                if (!entity(e.text)) {
                    return false;
                }
            } else if (c != '<') {
                e.text += c;
                advance(1);
            } else if (startsWith("<!--")) {
                if (!skipPast("-->", "comment")) {
                    return false;
                }
            } else if (startsWith("<![CDATA[")) {
                // Nine is the length of "<![CDATA[". After skipPast the position lies behind
                // "]]>", so the content ends three characters earlier: for "<![CDATA[a<b]]>" start
                // is 9, pos_ is 15 relative to the opening, and 15 - 3 - 9 leaves the three
                // characters "a<b". Entities inside are not decoded.
                std::size_t start = pos_ + 9;
                if (!skipPast("]]>", "CDATA section")) {
                    return false;
                }
                e.text.append(s_.substr(start, pos_ - 3 - start));
            } else if (startsWith("<?")) {
                if (!skipPast("?>", "processing instruction")) {
                    return false;
                }
            } else if (startsWith("</")) {
                advance(2);
                std::string endName;
                if (!name(endName)) {
                    return fail("expected an element name after '</'");
                }
                if (endName != e.name) {
                    return fail("expected </" + e.name + "> (opened on line " +
                                std::to_string(e.line) + ") but found </" + endName + ">");
                }
                skipSpace();
                if (atEnd() || s_[pos_] != '>') {
                    return fail("expected '>' after </" + endName);
                }
                advance(1);
                return true;
            } else {
                // The child is created in place and then filled. The reference to it stays valid
                // during the recursion, which only adds to the child's own vector and not to this
                // one.
                e.children.emplace_back();
                if (!element(e.children.back(), depth + 1)) {
                    return false;
                }
            }
        }
    }

    std::string_view s_;
    std::string& error_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Reads digits and dots only, without sign or exponent, and leaves pos behind them. "1.2.3" or a
// lone "." is collected as one piece and then fails, because strtod does not consume all of it.
bool readNumberAt(std::string_view s, std::size_t& pos, double& value) {
    std::size_t start = pos;
    while (pos < s.size() && (std::isdigit(static_cast<unsigned char>(s[pos])) || s[pos] == '.')) {
        ++pos;
    }
    if (pos == start) {
        return false;
    }
    std::string text(s.substr(start, pos - start));
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// Unlike readNumberAt this takes signs and exponents, but the trimmed text must be one finite
// number from start to end. An empty text fails and leaves the value as it was.
bool parseNumberText(std::string_view text, double& value) {
    std::string t(trim(text));
    if (t.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size() && std::isfinite(value);
}

// A null element gives an empty string, so the result of child() can be passed in directly. A
// missing element and an empty one therefore look the same to the caller.
std::string textOf(const XmlElement* e) {
    return e == nullptr ? std::string() : std::string(trim(e->text));
}

}  // namespace

// Accepts a signed decimal such as "-122.31" or a hemisphere letter with up to three parts. N47°
// 26' 59.5" becomes 47 + 26/60 + 59.5/3600, about 47.44986. The value may be used only when the
// result is true, since an out-of-range decimal is stored before it is refused.
bool parseCoordinate(std::string_view text, bool latitude, double& value) {
    text = trim(text);
    if (text.empty()) {
        return false;
    }
    double limit = latitude ? 90.0 : 180.0;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    bool hasLetter = latitude ? (letter == 'N' || letter == 'S') : (letter == 'E' || letter == 'W');
    if (!hasLetter) {
        if (std::isalpha(static_cast<unsigned char>(letter))) {
            return false;  // a letter of the other axis, or none we know
        }
        if (!parseNumberText(text, value)) {
            return false;
        }
        return std::fabs(value) <= limit;
    }
    // Degrees, then optionally minutes and seconds, each followed by its sign or a blank.
    double parts[3] = {0.0, 0.0, 0.0};
    // Parts are assigned by order: degrees, minutes, seconds. The signs after them only separate
    // the numbers, so "N47 26.5" reads the same as the form with signs.
    int count = 0;
    std::size_t pos = 1;
    while (true) {
        while (pos < text.size() && text[pos] == ' ') {
            ++pos;
        }
        if (pos >= text.size()) {
            break;
        }
        // The count is tested first, so a fourth number fails before it could be written past the
        // end of parts.
        if (count == 3 || !readNumberAt(text, pos, parts[count])) {
            return false;
        }
        ++count;
        // The unit sign: degree (UTF-8 C2 B0, the byte B0, or '*'), minute (' or ’), second (").
        if (pos + 1 < text.size() && static_cast<unsigned char>(text[pos]) == 0xC2 &&
            static_cast<unsigned char>(text[pos + 1]) == 0xB0) {
            pos += 2;
        } else if (pos < text.size() &&
                   (static_cast<unsigned char>(text[pos]) == 0xB0 || text[pos] == '*' ||
                    text[pos] == '\'' || text[pos] == '"')) {
            pos += 1;
        } else if (pos < text.size() && text[pos] != ' ') {
            return false;
        }
    }
    if (count == 0) {
        return false;
    }
    // Only the last part may carry a fraction; minutes and seconds stay below 60.
    for (int i = 0; i + 1 < count; ++i) {
        if (parts[i] != std::floor(parts[i])) {
            return false;
        }
    }
    if ((count > 1 && parts[1] >= 60.0) || (count > 2 && parts[2] >= 60.0)) {
        return false;
    }
    // Parts that were not given are still 0 and add nothing. The numbers carry no sign, so only
    // the upper limit needs a test.
    double v = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
    if (v > limit) {
        return false;
    }
    // The hemisphere is applied to the finished sum, so S33° 30' gives -33.5; negating the degrees
    // alone would give -32.5.
    value = (letter == 'S' || letter == 'W') ? -v : v;
    return true;
}

// Clears the plan first, so nothing of an earlier one remains. After a failure it may hold the
// title and the waypoints read up to then, so callers should use it only on true.
bool parsePlanText(std::string_view text, PlanFile& plan, std::string& error) {
    plan = PlanFile{};
    // Either byte order mark of UTF-16, tested before the NUL check so that the user gets the more
    // helpful message.
    if (text.size() >= 2 && ((static_cast<unsigned char>(text[0]) == 0xFF &&
                              static_cast<unsigned char>(text[1]) == 0xFE) ||
                             (static_cast<unsigned char>(text[0]) == 0xFE &&
                              static_cast<unsigned char>(text[1]) == 0xFF))) {
        error = "the file is UTF-16 text; save it as UTF-8";
        return false;
    }
    // The UTF-8 byte order mark is not whitespace to the reader, which would otherwise report that
    // the file does not start with an element.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        text.remove_prefix(3);
    }
    if (trim(text).empty()) {
        error = "the file is empty";
        return false;
    }
    // Also catches UTF-16 without a byte order mark, where each ASCII character comes with a zero
    // byte.
    if (text.find('\0') != std::string_view::npos) {
        error = "the file holds NUL bytes; it is not an XML text file";
        return false;
    }
    XmlElement root;
    XmlReader reader(text, error);
    if (!reader.document(root)) {
        return false;
    }
    if (root.name != "SimBase.Document") {
        error = "line " + std::to_string(root.line) + ": the document element is <" + root.name +
                ">, not <SimBase.Document>";
        return false;
    }
    const XmlElement* fp = root.child("FlightPlan.FlightPlan");
    if (fp == nullptr) {
        error = "no <FlightPlan.FlightPlan> element in <SimBase.Document>";
        return false;
    }
    plan.title = textOf(fp->child("Title"));
    plan.description = textOf(fp->child("Descr"));
    // The element may be missing, which leaves the default altitude; if it is there, it has to
    // hold a number.
    if (const XmlElement* alt = fp->child("CruisingAlt")) {
        if (!parseNumberText(alt->text, plan.cruisingAltitudeFeet)) {
            error = "line " + std::to_string(alt->line) + ": <CruisingAlt> '" + textOf(alt) +
                    "' is not a number";
            return false;
        }
    }
    // Waypoints are taken in document order, and other children are passed over without an error.
    for (const XmlElement& w : fp->children) {
        if (w.name != "ATCWaypoint") {
            continue;
        }
        PlanFileWaypoint wp;
        const XmlElement* icao = w.child("ICAO");
        // <ICAOIdent> takes precedence; the id attribute is used only when that element is missing
        // or empty.
        std::string ident = textOf(icao != nullptr ? icao->child("ICAOIdent") : nullptr);
        if (ident.empty()) {
            const std::string* id = w.attribute("id");
            ident = id != nullptr ? std::string(trim(*id)) : std::string();
        }
        std::string where = "line " + std::to_string(w.line) + ": waypoint";
        if (ident.empty()) {
            error = where + " without an identifier (no id attribute and no <ICAOIdent>)";
            return false;
        }
        where += " " + ident;
        wp.ident = ident;
        std::string type = upper(textOf(w.child("ATCWaypointType")));
        // Stays 0 for types without a facility kind, and such a waypoint gets no ICAO key.
        char kind = 0;
        if (type == "AIRPORT") {
            wp.type = 1;
            kind = 'A';
        } else if (type == "INTERSECTION") {
            wp.type = 2;
            kind = 'W';
        } else if (type == "VOR") {
            wp.type = 3;
            kind = 'V';
        } else if (type == "NDB") {
            wp.type = 4;
            kind = 'N';
        } else {
            wp.type = 5;  // "User" and anything a planner invents
        }
        if (kind != 0) {
            std::string region = textOf(icao != nullptr ? icao->child("ICAORegion") : nullptr);
            // A region that is too long is dropped, not cut. The blank region then matches any
            // region in NavDatabase::findKey, whereas a cut one could match the wrong facility or
            // none.
            if (kind == 'A' || region.size() > 2) {
                region.clear();  // airports are keyed without a region
            }
            // Pads to two characters so that the identifier starts at character 7. VOR "SEA" in
            // region "K1" gives "VK1    SEA", the layout makeIcaoKey writes and splitIcaoKey
            // reads.
            region.resize(2, ' ');
            wp.icao = std::string(1, kind) + region + "    " + ident;
        }
        wp.airway = textOf(w.child("ATCAirway"));
        const XmlElement* pos = w.child("WorldPosition");
        if (pos == nullptr) {
            error = where + " has no <WorldPosition>";
            return false;
        }
        std::string p = textOf(pos);
        std::size_t c1 = p.find(',');
        // Without a first comma the second search is skipped, since npos + 1 wraps to 0 and would
        // search from the start again.
        std::size_t c2 = c1 == std::string::npos ? c1 : p.find(',', c1 + 1);
        if (c1 == std::string::npos) {
            error = where + ": position '" + p + "' needs latitude,longitude[,altitude]";
            return false;
        }
        // The views below point into p, which must stay unchanged until the end of this pass
        // through the loop.
        std::string_view ps(p);
        std::string_view lat = ps.substr(0, c1);
        std::string_view lon =
            ps.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
        if (!parseCoordinate(lat, true, wp.latitude)) {
            error = where + ": cannot read the latitude '" + std::string(trim(lat)) + "'";
            return false;
        }
        if (!parseCoordinate(lon, false, wp.longitude)) {
            error = where + ": cannot read the longitude '" + std::string(trim(lon)) + "'";
            return false;
        }
        // The altitude is optional, but a second comma makes it required: "+000433.00" reads as
        // 433, an empty text is an error.
        if (c2 != std::string::npos && !parseNumberText(ps.substr(c2 + 1), wp.altitudeFeet)) {
            error =
                where + ": cannot read the altitude '" + std::string(trim(ps.substr(c2 + 1))) + "'";
            return false;
        }
        plan.waypoints.push_back(std::move(wp));
    }
    if (plan.waypoints.empty()) {
        error = "line " + std::to_string(fp->line) + ": the flight plan has no <ATCWaypoint>";
        return false;
    }
    return true;
}

bool readPlanFile(const std::string& path, PlanFile& plan, std::string& error) {
    std::error_code ec;
    // Opening a directory as a stream succeeds on some platforms, so it is ruled out by type
    // first. A path that does not exist goes on to the open below and gets that message.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        error = path + ": not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the file";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        error = path + ": cannot read the file";
        return false;
    }
    // A separate string for the parser's message, so the path can be put in front of it.
    std::string why;
    if (!parsePlanText(buffer.str(), plan, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

}  // namespace sim
