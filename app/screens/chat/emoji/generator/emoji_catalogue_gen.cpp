// Build-time tool: turns Unicode's emoji-test.txt and CLDR's annotations into the emoji
// picker's catalogue, and a table of shortcodes ("HEXCODE<TAB>code code …") into the
// shortcode table, C++ fragments of static tables. Only the standard library is used, so
// nothing beyond the data files is needed to build it.
//
// emoji_catalogue_gen EMOJI_TEST EN EN_DERIVED JA JA_DERIVED SHORTCODES OUTPUT SHORTCODE_OUTPUT
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One CLDR entry. The tts line of an emoji sets name and its plain line sets keywords, in both
// files of a language.
struct Annotation {
    std::string keywords; // "a|b|c"
    std::string name;     // the text-to-speech name
};
using Annotations = std::map<std::string, Annotation>;

// One pickable emoji without a tone modifier. tones[t] holds the variant whose modifier is
// firstTone + t, and is empty when the list has none.
struct Entry {
    std::string emoji;
    std::string key; // code points without tones and presentation selectors
    int group = 0;
    std::string nameEn;
    std::string tones[5];
};

// The five skin tone modifiers form one range, and a code point's offset from firstTone is its
// index in Entry::tones.
constexpr std::uint32_t firstTone = 0x1F3FB;
constexpr std::uint32_t lastTone = 0x1F3FF;
constexpr std::uint32_t presentationSelector = 0xFE0F;

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Encodes one code point as UTF-8 in one to four bytes, chosen by its range. For example, U+1F44B
// is past 0x10000 and gives F0 9F 91 8B.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Replaces the five predefined XML entities in one pass from left to right; anything else, numeric
// references included, is copied as it is. Output is not scanned again, so "&amp;lt;" becomes
// "&lt;".
std::string xmlUnescape(const std::string& text) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, plain] : entities) {
            const std::string e(entity);
            if (text.compare(i, e.size(), e) == 0) {
                out += plain;
                i += e.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// "a | b | c" → "a|b|c"
std::string joinKeywords(const std::string& text) {
    std::string out;
    std::stringstream stream(text);
    // Empty pieces, as from "a||b" or a trailing bar, are dropped.
    for (std::string part; std::getline(stream, part, '|');) {
        part = trim(part);
        if (part.empty())
            continue;
        if (!out.empty())
            out += '|';
        out += part;
    }
    return out;
}

// Reads the <annotation cp="…">…</annotation> lines of one CLDR annotations file.
bool readAnnotations(const char* path, Annotations& into) {
    std::ifstream file(path);
    if (!file)
        return false;
    const std::string open = "<annotation cp=\"";
    // Only single-line elements are read. A line without the opening text, the closing quote, a
    // '>' or "</annotation>" is skipped.
    for (std::string line; std::getline(file, line);) {
        const auto start = line.find(open);
        if (start == std::string::npos)
            continue;
        const auto cpEnd = line.find('"', start + open.size());
        const auto textStart = line.find('>', cpEnd);
        const auto textEnd = line.find("</annotation>", textStart);
        if (cpEnd == std::string::npos || textStart == std::string::npos ||
            textEnd == std::string::npos)
            continue;
        const std::string cp =
            xmlUnescape(line.substr(start + open.size(), cpEnd - start - open.size()));
        const std::string text = xmlUnescape(line.substr(textStart + 1, textEnd - textStart - 1));
        // The tts form is told apart by the exact text after the cp attribute's closing quote. Any
        // other attribute there counts as keywords.
        const bool tts = line.compare(cpEnd, 13, "\" type=\"tts\">") == 0;
        // operator[] creates the entry on first sight, so the keyword line and the tts line of one
        // emoji fill the same record, in either order and from either file of the language. A
        // later line of the same kind overwrites the earlier one.
        Annotation& annotation = into[cp];
        if (tts)
            annotation.name = trim(text);
        else
            annotation.keywords = joinKeywords(text);
    }
    return true;
}

std::optional<Annotation> lookUp(const Annotations& annotations, const std::string& key) {
    const auto it = annotations.find(key);
    if (it == annotations.end())
        return std::nullopt;
    return it->second;
}

// Quotes text as a C++ string literal, escaping quotes and backslashes and dropping line breaks.
// Other bytes, UTF-8 included, pass through unchanged.
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n' || c == '\r')
            continue;
        out += c;
    }
    return out + '"';
}

struct Parsed {
    // Group names in file order, with the Component group left out; Entry::group indexes into this
    // list.
    std::vector<std::string> groups;
    std::vector<Entry> entries;
    // Every fully-qualified emoji, tones included, by its code points without U+FE0F.
    std::map<std::string, std::string> byCodePoints;
};

// One line of emoji-test.txt: "1F44B 1F3FB ; fully-qualified # 👋🏻 E1.0 waving hand: light
// skin tone"
bool parseLine(const std::string& line, std::vector<std::uint32_t>& cps, std::string& name) {
    // A line needs a ';' followed later by a '#', and its status field must read exactly
    // fully-qualified. Otherwise the result is false, and cps and name are left untouched.
    const auto semicolon = line.find(';');
    const auto hash = line.find('#', semicolon == std::string::npos ? 0 : semicolon);
    if (semicolon == std::string::npos || hash == std::string::npos)
        return false;
    if (trim(line.substr(semicolon + 1, hash - semicolon - 1)) != "fully-qualified")
        return false;
    std::stringstream points(line.substr(0, semicolon));
    cps.clear();
    for (std::string hex; points >> hex;)
        cps.push_back(std::uint32_t(std::stoul(hex, nullptr, 16)));
    // After the emoji itself comes its version ("E1.0") and then the name.
    const std::string comment = line.substr(hash + 1);
    // " E" finds the version that follows the emoji, and the first space after it starts the name,
    // "waving hand: light skin tone" in the example. A comment without " E" gives an empty name.
    const auto version = comment.find(" E");
    const auto nameStart =
        version == std::string::npos ? std::string::npos : comment.find(' ', version + 1);
    name = nameStart == std::string::npos ? std::string() : trim(comment.substr(nameStart));
    return !cps.empty();
}

std::optional<Parsed> readEmojiTest(const char* path) {
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    Parsed parsed;
    // Maps an untoned key to its index in entries, so that tone variants can be filed under their
    // base. A variant met before its base, or one with no base at all, is dropped.
    std::map<std::string, size_t> byKey;
    bool skipGroup = false;
    const std::string groupMark = "# group: ";
    std::vector<std::uint32_t> cps;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(groupMark, 0) == 0) {
            const std::string group = trim(line.substr(groupMark.size()));
            skipGroup = group == "Component"; // bare tones and hair parts are not chosen alone
            if (!skipGroup)
                parsed.groups.push_back(group);
            continue;
        }
        std::string name;
        if (skipGroup || line.empty() || line[0] == '#' || !parseLine(line, cps, name))
            continue;
        std::string emoji;
        std::string key;
        std::string withTones;
        int tone = -1;
        bool mixed = false;
        // One walk over the code points builds three strings: emoji keeps every code point,
        // withTones drops only U+FE0F, and key drops U+FE0F and the tone modifiers. tone ends as
        // the index of the last modifier, and mixed turns true once two modifiers differ.
        for (const std::uint32_t cp : cps) {
            appendUtf8(emoji, cp);
            if (cp != presentationSelector)
                appendUtf8(withTones, cp);
            if (cp >= firstTone && cp <= lastTone) {
                const int t = int(cp - firstTone);
                mixed = mixed || (tone >= 0 && tone != t);
                tone = t;
            } else if (cp != presentationSelector) {
                appendUtf8(key, cp);
            }
        }
        // Every fully-qualified line, tone variants included, is recorded here for readShortcodes;
        // emplace keeps the first emoji for a repeated key.
        parsed.byCodePoints.emplace(withTones, emoji);
        if (tone < 0) {
            byKey.emplace(key, parsed.entries.size());
            Entry entry;
            entry.emoji = emoji;
            entry.key = key;
            // The group pushed last is the one now open, so the entry takes its index.
            entry.group = int(parsed.groups.size()) - 1;
            entry.nameEn = name;
            parsed.entries.push_back(entry);
            continue;
        }
        // One tone for the whole sequence goes under its base; mixed tones (two people of
        // different tones) have no place in a one-tone chooser.
        const auto base = byKey.find(key);
        if (!mixed && base != byKey.end())
            parsed.entries[base->second].tones[tone] = emoji;
    }
    return parsed;
}

std::string cldrKey(const std::string& emoji) {
    // CLDR keys its annotations without the emoji presentation selector U+FE0F (EF B8 8F).
    std::string key = emoji;
    for (auto at = key.find("\xEF\xB8\x8F"); at != std::string::npos; at = key.find("\xEF\xB8\x8F"))
        key.erase(at, 3);
    return key;
}

// Reads "HEXCODE<TAB>code code …" lines ("#" starts a comment) into code → emoji, keeping
// the emoji that this Unicode list has; a code named twice keeps its first emoji.
bool readShortcodes(const char* path, const Parsed& parsed,
                    std::map<std::string, std::string>& into) {
    std::ifstream file(path);
    if (!file)
        return false;
    for (std::string line; std::getline(file, line);) {
        // The hex field is split on '-', so "1F44D-1F3FB" names a two-code-point sequence. U+FE0F
        // is dropped to match the keys of byCodePoints.
        const auto tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos)
            continue;
        std::string key;
        std::stringstream hexcodes(line.substr(0, tab));
        for (std::string hex; std::getline(hexcodes, hex, '-');) {
            const auto cp = std::uint32_t(std::stoul(hex, nullptr, 16));
            if (cp != presentationSelector)
                appendUtf8(key, cp);
        }
        const auto emoji = parsed.byCodePoints.find(key);
        if (emoji == parsed.byCodePoints.end())
            continue; // newer than this Unicode list
        std::stringstream codes(line.substr(tab + 1));
        // Codes are split on whitespace. emplace keeps the first emoji of a code that appears on
        // several lines, and the std::map keeps the output sorted by code.
        for (std::string code; codes >> code;)
            into.emplace(code, emoji->second);
    }
    return true;
}

bool writeFile(const char* path, const std::string& text) {
    // The result is the stream's state after writing; a path that cannot be opened gives false.
    std::ofstream file(path, std::ios::trunc);
    file << text;
    return bool(file);
}

} // namespace

int main(int argc, char** argv) {
    // Eight paths are required, so argc must be nine. A wrong count exits with 2 and read failures
    // exit with 1.
    if (argc != 9) {
        std::cerr << "usage: emoji_catalogue_gen EMOJI_TEST EN EN_DERIVED JA JA_DERIVED "
                     "SHORTCODES OUTPUT SHORTCODE_OUTPUT\n";
        return 2;
    }
    const std::optional<Parsed> parsed = readEmojiTest(argv[1]);
    Annotations en;
    Annotations ja;
    // The plain and derived files of one language read into the same map, so for the same emoji
    // and kind, the derived file's entry overwrites the base file's.
    if (!parsed || !readAnnotations(argv[2], en) || !readAnnotations(argv[3], en) ||
        !readAnnotations(argv[4], ja) || !readAnnotations(argv[5], ja)) {
        std::cerr << "emoji_catalogue_gen: cannot read the Unicode or CLDR data\n";
        return 1;
    }
    std::ostringstream out;
    out << "// Generated by emoji_catalogue_gen from emoji-test.txt and CLDR annotations.\n";
    out << "static const EmojiGroupRecord emojiGroupRecords[] = {\n";
    for (const std::string& group : parsed->groups)
        out << "    {" << literal(group) << "},\n";
    out << "};\n";
    out << "static const EmojiRecord emojiRecords[] = {\n";
    for (const Entry& entry : parsed->entries) {
        const std::string key = cldrKey(entry.emoji);
        // Annotations are looked up with U+FE0F removed. An emoji without one gets empty names and
        // keywords, and its English name falls back to the emoji-test name.
        const Annotation enNote = lookUp(en, key).value_or(Annotation{});
        const Annotation jaNote = lookUp(ja, key).value_or(Annotation{});
        const std::string nameEn = enNote.name.empty() ? entry.nameEn : enNote.name;
        // Each record holds the emoji, its group index, the Japanese name, the English name, the
        // Japanese keywords and the English keywords, then the five tone variants, with nullptr
        // for each missing one.
        out << "    {" << literal(entry.emoji) << ", " << entry.group << ", "
            << literal(jaNote.name) << ", " << literal(nameEn) << ", " << literal(jaNote.keywords)
            << ", " << literal(enNote.keywords) << ", {";
        for (int t = 0; t < 5; ++t)
            out << (t ? ", " : "")
                << (entry.tones[t].empty() ? "nullptr" : literal(entry.tones[t]));
        out << "}},\n";
    }
    out << "};\n";

    std::map<std::string, std::string> shortcodes;
    // Read after the parse, because only sequences present in byCodePoints are kept.
    if (!readShortcodes(argv[6], *parsed, shortcodes)) {
        std::cerr << "emoji_catalogue_gen: cannot read the shortcodes\n";
        return 1;
    }
    std::ostringstream codes;
    codes << "// Generated by emoji_catalogue_gen from the shortcode table, sorted by code.\n";
    codes << "static const EmojiShortcodeRecord emojiShortcodeRecords[] = {\n";
    for (const auto& [code, emoji] : shortcodes)
        codes << "    {" << literal(code) << ", " << literal(emoji) << "},\n";
    codes << "};\n";
    // Neither output is written unless every input was read, and && skips the shortcode file when
    // the first write fails.
    return writeFile(argv[7], out.str()) && writeFile(argv[8], codes.str()) ? 0 : 1;
}
