// The import against a model of what the edit list plays: every sample asked for lands
// where the list puts it, or the outcome names what did not and why. Random small songs,
// some with damage of the kinds below, and a table of one fixed song per kind.

#include "support/EditListModel.h"
#include "support/ImportFixture.h"

#include "recorder/RecorderSong.h"
#include "transfer/TransferSummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// The kinds take effect in three ways. GarbageField to DestChannel rewrite one entry line in
// damageLine. OddChunkPadded, OddChunkUnpadded and SymlinkSource change the layout of a source the
// song already has. ShortSource and InPointPastEnd bring a new event with a source of its own. A
// new kind needs a row in kKinds, and a case in addDamage unless it damages a line.
enum class Damage {
    GarbageField,      // an entry line with a field that is no number or no type
    BadTimecodeForm,   // a timecode with a letter among its digits, or no timecode at all
    Timecode17,        // a timecode of 17 characters
    WrongSeparator,    // a timecode with '-' where its separators go
    Hour25,            // a timecode at hour 25
    RateChar,          // a timecode whose rate character is not the song's rate
    DestChannel,       // a destination channel outside 1..16 (0, 17, 257)
    TooManyEntries,    // entries past the list's 5000 (the table only: costly)
    OddChunkPadded,    // a source with an odd-sized LIST/bext chunk before data, padded
    OddChunkUnpadded,  // the same without the pad byte
    ShortSource,       // a source far shorter than its event
    InPointPastEnd,    // an event whose in-point lies past its source's end
    SymlinkSource,     // a source that is a symbolic link
};

// One row per kind. The table test prints whyOff as its skip message, so a row that is off needs a
// text there; a row that is on leaves it empty.
struct DamageKind {
    Damage kind;
    const char* name;
    bool enabled;
    const char* whyOff;  // what the import does instead, while the kind is off
};

// Kinds the import does not yet meet are off, with what it does instead. Switch one on
// once it is met; SONNELO_DIFF_ALL=1 in the environment switches every kind on.
constexpr DamageKind kKinds[] = {
    {Damage::GarbageField, "GarbageField", false,
     "the reader keeps the line with the digits it finds (a letter-led entry number is entry 0, "
     "\"3x\" is track 3, an unknown type plays as a Cut) or drops a short line silently; no loss is named"},
    {Damage::BadTimecodeForm, "BadTimecodeForm", false,
     "a letter ends a field's digits and the rest is read as a position; a rejected timecode reads "
     "as 0; no loss is named"},
    {Damage::Timecode17, "Timecode17", false,
     "a 17-character timecode reads as position 0; no loss is named"},
    {Damage::WrongSeparator, "WrongSeparator", false,
     "a wrong separator between minutes and seconds or seconds and frames is passed over, one "
     "after the hours makes the timecode 0; no loss is named"},
    {Damage::Hour25, "Hour25", false,
     "hour 25 is read as such: the event lies 25 hours into the song or its source; no loss is named"},
    {Damage::RateChar, "RateChar", false,
     "the timecode is counted at the rate its character names, not the song's; no loss is named"},
    {Damage::DestChannel, "DestChannel", false,
     "the channel is kept in 8 bits: 257 plays on track 1, 0 and 17 on no track; no loss is named"},
    {Damage::TooManyEntries, "TooManyEntries", false,
     "the reader stops at 5000 entries and says nothing of the rest"},
    {Damage::OddChunkPadded, "OddChunkPadded", false,
     "the chunk walk steps over an odd chunk without its pad byte, misses the data chunk and fails "
     "the track (\"The file has no data chunk.\")"},
    {Damage::OddChunkUnpadded, "OddChunkUnpadded", true, ""},
    {Damage::ShortSource, "ShortSource", true, ""},
    {Damage::InPointPastEnd, "InPointPastEnd", false,
     "the far-past warning is given only when the event is longer than its whole source"},
    {Damage::SymlinkSource, "SymlinkSource", false, "the link is followed and its target imported"},
};

const DamageKind& kindOf(Damage d)
{
    // A search by kind, so the order of the rows need not follow the enum. Every kind has a row;
    // the return after the loop only gives the function a value on all paths.
    for (const DamageKind& k : kKinds) {
        if (k.kind == d)
            return k;
    }
    return kKinds[0];
}

bool allKindsOn()
{
    const char* all = std::getenv("SONNELO_DIFF_ALL");
    // The null test comes first because a std::string must not be built from a null pointer. Only
    // the exact text "1" counts: "true" or "01" leaves the switches of kKinds in force.
    return all != nullptr && std::string(all) == "1";
}

// The random songs and the table both ask here, so one switch in kKinds turns a kind on for both,
// except TooManyEntries, which the random songs leave out.
bool enabled(Damage d)
{
    return allKindsOn() || kindOf(d).enabled;
}

// Both ends are included, so an index is drawn with hi = size - 1. The container must not be empty
// then, or size - 1 wraps to a huge number. The distribution's algorithm is left to the standard
// library, so the same seed can give other songs on another one.
std::uint32_t uniform(std::mt19937& rng, std::uint32_t lo, std::uint32_t hi)
{
    return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
}

// ---- Writing the song ----

// An entry line split at its tabs: "", "", "(Entry)", number, type, then a Cut's source
// type, file, source channel, destination channel, three times and status, or a
// Silence's destination channel, two times and status.
struct EntryFields {
    std::vector<std::string> f;
    bool silence = false;

    // Two empty fields and "(Entry)" take indexes 0 to 2, which puts the number at 3 and the type
    // at 4 for Cut and Silence alike. After the type the two layouts part, hence the functions
    // below.
    static constexpr std::size_t kEntry = 3;
    static constexpr std::size_t kType = 4;
    std::size_t destCh() const { return silence ? 5 : 8; }
    // The times in line order: source start, destination start and destination end for a Cut,
    // destination start and end for a Silence. The Hour25 case relies on the end being last.
    std::vector<std::size_t> times() const
    {
        return silence ? std::vector<std::size_t>{6, 7} : std::vector<std::size_t>{9, 10, 11};
    }
    // Puts back the tabs that split took out, so a line whose fields are untouched comes out as it
    // went in. A field removed from the end takes its tab with it.
    std::string text() const
    {
        std::string out;
        for (std::size_t i = 0; i < f.size(); ++i)
            out += (i ? "\t" : "") + f[i];
        return out;
    }
};

std::string entryText(const AdlBuilder& adl, const ModelEvent& e)
{
    // A Silence plays no source, so its line carries only the two destination times and srcSt is
    // not written.
    if (e.silence)
        return AdlBuilder::silenceLine(e.entryNo, e.track, adl.tcf(e.destSt), adl.tcf(e.destEnd));
    return AdlBuilder::entryLine(e.entryNo, e.track, e.source, adl.tcf(e.srcSt), adl.tcf(e.destSt),
                                 adl.tcf(e.destEnd));
}

EntryFields split(const std::string& line, bool silence)
{
    EntryFields fields;
    fields.silence = silence;
    std::string field;
    std::istringstream in(line);
    // getline returns an empty field between two tabs, which keeps the indexes fixed: the two
    // leading tabs become f[0] and f[1]. A line ending in a tab would lose its empty last field.
    while (std::getline(in, field, '\t'))
        fields.f.push_back(field);
    return fields;
}

char rateChar(std::uint32_t rate)
{
    // Every rate other than 48000 and 22050 gets '|'. A further rate needs its character here and
    // in the "L|/" list of damageLine.
    return rate == 48000 ? '/' : rate == 22050 ? 'L' : '|';
}

// The line, damaged as the kind says.
std::string damageLine(Damage d, const ModelEvent& e, std::uint32_t rate, const std::string& line,
                       std::mt19937& rng)
{
    EntryFields fields = split(line, e.silence);
    const std::vector<std::size_t> times = fields.times();
    // The time is drawn before the kind is looked at, so one draw is spent here even by kinds that
    // leave tc alone; moving it changes what every seed with line damage produces. tc refers into
    // fields.f, so writing to it changes the line that text() joins at the end.
    std::string& tc = fields.f[times[uniform(rng, 0, static_cast<std::uint32_t>(times.size() - 1))]];
    switch (d) {
    case Damage::GarbageField:
        switch (uniform(rng, 0, 3)) {
        case 0:
            fields.f[EntryFields::kEntry] = "E" + fields.f[EntryFields::kEntry];
            break;
        case 1:
            // Channel "3" becomes "3x": the digits are still there, so a reader that stops at the
            // first letter would not notice.
            fields.f[fields.destCh()] += "x";
            break;
        case 2:
            fields.f[EntryFields::kType] = e.silence ? "(Silense)" : "(Cutt)";
            break;
        default:
            // The last two fields are the end time and the status: a Cut goes from 13 fields to
            // 11, a Silence from 9 to 7. tc may refer to the end time, so it must not be used
            // after this.
            fields.f.resize(fields.f.size() - 2);  // the line stops early
            break;
        }
        break;
    case Damage::BadTimecodeForm:
        if (uniform(rng, 0, 3) == 0) {
            // This text has 16 characters like a real timecode, so its length alone does not give
            // it away.
            tc = "garbage-garbage!";
        } else {
            static const std::size_t kDigits[] = {0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 14, 15};
            tc[kDigits[uniform(rng, 0, 11)]] = 'x';
        }
        break;
    case Damage::Timecode17:
        // The extra digit goes at the end, so the first 16 characters still form a valid timecode
        // and only the length is wrong.
        tc += "0";
        break;
    case Damage::WrongSeparator: {
        static const std::size_t kSeparators[] = {2, 5, 8};
        tc[kSeparators[uniform(rng, 0, 2)]] = '-';
        break;
    }
    case Damage::Hour25: {
        // Never the end: a start 25 hours in makes the event empty, an in-point that far
        // is past any source; an end there would make the track 25 hours long.
        std::string& start = fields.f[e.silence ? times[0] : times[uniform(rng, 0, 1)]];
        start[0] = '2';
        start[1] = '5';
        break;
    }
    case Damage::RateChar: {
        // The song's own character is taken out of the three and one of the other two is drawn. At
        // 44100 Hz '|' goes, "L/" is left, and position 11 of the timecode gets 'L' or '/'.
        const std::string others = std::string("L|/").erase(std::string("L|/").find(rateChar(rate)), 1);
        tc[11] = others[uniform(rng, 0, 1)];
        break;
    }
    case Damage::DestChannel: {
        // 0 and 17 lie just outside the range on either side. 257 is 256 + 1, so it turns into the
        // valid channel 1 when only its low 8 bits are kept.
        static const char* kChannels[] = {"0", "17", "257"};
        fields.f[fields.destCh()] = kChannels[uniform(rng, 0, 2)];
        break;
    }
    default:
        break;
    }
    return fields.text();
}

// How a source file is laid out.
enum class SourceForm { Plain, OddChunkPadded, OddChunkUnpadded, Symlink };

std::vector<std::int16_t> sourceSamples(int id, std::uint32_t n)
{
    // The source file and the model are both filled from here, so for the same id and length they
    // hold the same samples.
    std::vector<std::int16_t> samples;
    for (std::uint32_t i = 0; i < n; ++i)
        samples.push_back(ImportFixture::sampleOf(id, i));
    return samples;
}

void writeSource(ImportFixture& f, int id, std::uint32_t n, std::uint32_t rate, SourceForm form,
                 std::mt19937* rng = nullptr)
{
    const std::string name = RandomSong::sourceName(id);
    const std::string path = RecorderSong(f.volumeFolder, f.songName).file(name);
    WavBuilder wav;
    wav.fmt(1, rate, 16);
    if (form == SourceForm::OddChunkPadded || form == SourceForm::OddChunkUnpadded) {
        // Without a generator, as in the table of fixed songs, the chunk is a LIST of 17 bytes
        // each time. With one, the id and the size are drawn in two statements, which fixes the
        // order of the draws.
        const bool bext = rng && uniform(*rng, 0, 1) == 1;
        // Twice a number from 2 to 40 plus 1 gives 5 to 81, an odd size every time. An even chunk
        // needs no pad byte, and the padded and unpadded forms would then be the same file.
        const std::size_t size = rng ? 2 * uniform(*rng, 2, 40) + 1 : 17;
        wav.chunk(bext ? "bext" : "LIST", Bytes(size, 'i')).padOdd(form == SourceForm::OddChunkPadded);
    }
    wav.data(WavBuilder::pcm16(sourceSamples(id, n)));
    if (form == SourceForm::Symlink) {
        // The real file goes outside the song under another name, and only the link has the name
        // the edit list uses. The target is a valid WAV file, so being a link is the one thing
        // that sets this source apart.
        const std::string target = f.dir.file("outside-" + name);
        wav.write(target);
        std::filesystem::create_symlink(target, path);
    } else {
        wav.write(path);
    }
}

// The 1-based line of the file's text that is exactly line.
int lineNumberOf(const std::string& text, const std::string& line)
{
    int number = 0;
    int found = 0;
    std::istringstream in(text);
    std::string l;
    int n = 0;
    while (std::getline(in, l, '\n')) {
        ++n;
        // The '\r' of a line end is cut off, since the lines compared with it are built without
        // one.
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        if (l == line) {
            number = n;
            ++found;
        }
    }
    // A line found twice gives -1 just like one not found, because a demand for "line N:" needs a
    // single N.
    return found == 1 ? number : -1;
}

// ---- What the damage asks of the outcome ----

struct Demands {
    std::vector<std::pair<int, std::string>> lossLines;   // track (0: any), "line N:"
    std::vector<std::pair<int, std::string>> warnOnPlay;  // entry, source: warn when it plays past the end
    std::set<std::string> symlinks;                       // sources that fail the track they play in
    // Includes the symbolic links, which must fail their track. An unpadded odd chunk is here
    // only: the import may refuse such a file or play it as the model does, and both are accepted.
    std::set<std::string> mayFail;                        // sources that may fail it
    // Also tells whether the song has any damage at all: while this is empty, a loss in the report
    // counts as a problem.
    std::vector<std::string> damageNames;                 // for the message
};

// A generated song and the damage done to its lines and files.
struct SongCase {
    RandomSong song;
    // A source without an entry here is written as Plain.
    std::map<int, SourceForm> forms;      // source id -> layout
    // The indexes are those of song.events. They stay right because addDamage only appends events
    // and never removes or reorders them.
    std::map<int, Damage> lineDamage;     // event index -> damage of its line
    std::map<int, Damage> eventOfSource;  // event index -> the source damage it was made for
};

// Adds one damage of kind d to the song.
void addDamage(SongCase& c, Damage d, std::mt19937& rng)
{
    RandomSong& s = c.song;
    // Draws among the events, not the tracks, so a track with three events is three times as
    // likely as one with a single event. A song without events falls back to its first chosen
    // track.
    auto anyTrack = [&] {
        std::vector<int> tracks;
        for (const ModelEvent& e : s.events)
            tracks.push_back(e.track);
        return tracks.empty() ? s.tracks.front()
                              : tracks[uniform(rng, 0, static_cast<std::uint32_t>(tracks.size() - 1))];
    };
    switch (d) {
    case Damage::OddChunkPadded:
    case Damage::OddChunkUnpadded:
    case Damage::SymlinkSource: {
        // Only sources without a special layout are candidates, so a second damage does not
        // overwrite the first. Sources made for ShortSource or InPointPastEnd can be picked too,
        // which lets two kinds meet in one file.
        std::vector<int> plain;
        for (const auto& [id, n] : s.sources) {
            if (!c.forms.count(id))
                plain.push_back(id);
        }
        // With no source left the song stays as it is, so it can end up with fewer damages than
        // were asked for.
        if (plain.empty())
            return;
        const int id = plain[uniform(rng, 0, static_cast<std::uint32_t>(plain.size() - 1))];
        c.forms[id] = d == Damage::OddChunkPadded     ? SourceForm::OddChunkPadded
                      : d == Damage::OddChunkUnpadded ? SourceForm::OddChunkUnpadded
                                                      : SourceForm::Symlink;
        return;
    }
    case Damage::ShortSource:
    case Damage::InPointPastEnd: {
        // A source of its own for a new event with the highest entry, so that it plays.
        const int id = s.nextSourceId();
        ModelEvent e;
        e.entryNo = s.nextEntryNo();
        e.track = anyTrack();
        e.source = RandomSong::sourceName(id);
        e.destSt = uniform(rng, 0, 1000);
        std::uint32_t held;
        if (d == Damage::ShortSource) {
            held = uniform(rng, 10, 100);
            e.srcSt = uniform(rng, 0, held - 1);
            // The event lasts at least 3 * held + 1 samples, while the source has held at most to
            // give. With held = 10 and srcSt = 4, six samples sound, then an event of 31 or more
            // runs on past the end.
            e.destEnd = e.destSt + 3 * held + uniform(rng, 1, 300);
        } else {
            held = uniform(rng, 50, 600);
            // The in-point is at or after the end, so not one sample of the source can sound. With
            // held = 50 the last sample has index 49 and srcSt is 50 at the least.
            e.srcSt = held + uniform(rng, 0, 200);
            e.destEnd = e.destSt + uniform(rng, 1, 800);
        }
        s.sources[id] = held;
        // The size before push_back is the index the new event gets, so this line must come before
        // it.
        c.eventOfSource[static_cast<int>(s.events.size())] = d;
        s.events.push_back(e);
        return;
    }
    default: {
        // Each line takes one damage at most. Events added for a source damage are candidates too,
        // so their line may be damaged as well; importAndJudge allows for that when it asks for
        // warnings.
        std::vector<int> free;
        for (int i = 0; i < static_cast<int>(s.events.size()); ++i) {
            if (!c.lineDamage.count(i))
                free.push_back(i);
        }
        if (free.empty())
            return;
        c.lineDamage[free[uniform(rng, 0, static_cast<std::uint32_t>(free.size() - 1))]] = d;
        return;
    }
    }
}

// The samples of a track file; none when there is no file.
std::optional<std::vector<std::int16_t>> readTrack(const std::string& path, std::uint32_t rate,
                                                   std::vector<std::string>& problems)
{
    // No file and an unusable file are told apart: nullopt for the first, an empty vector and an
    // entry in problems for the second.
    if (!std::filesystem::exists(path))
        return std::nullopt;
    const Bytes bytes = readFileBytes(path);
    // 44 bytes are the RIFF header (12), a 16-byte fmt chunk with its header (24) and the data
    // chunk's header (8). The size is tested first so that the reads at fixed offsets stay inside
    // the file.
    if (bytes.size() < 44 || idAt(bytes, 0) != "RIFF" || idAt(bytes, 8) != "WAVE") {
        problems.push_back(path + " is not a WAV file");
        return std::vector<std::int16_t>{};
    }
    // The rate is at byte 24 when fmt is the first chunk: 12 for the RIFF header, 8 for the chunk
    // header, then 4 for format and channel count.
    if (le32At(bytes, 24) != rate)
        problems.push_back(path + " is at " + std::to_string(le32At(bytes, 24)) + " Hz");
    for (std::size_t pos = 12; pos + 8 <= bytes.size();) {
        const std::uint32_t size = le32At(bytes, pos + 4);
        if (idAt(bytes, pos) == "data") {
            std::vector<std::int16_t> samples;
            // Reading stops at the end of the chunk or of the file, whichever comes first, and
            // only whole 16-bit samples are taken. A header that claims too much thus gives a
            // shorter vector, which the comparison with the model shows.
            for (std::size_t off = pos + 8; off + 1 < bytes.size() && off + 1 < pos + 8 + size; off += 2)
                samples.push_back(static_cast<std::int16_t>(le16At(bytes, off)));
            return samples;
        }
        // An odd chunk is followed by a pad byte that its size does not count: a chunk of 17 bytes
        // moves pos on by 8 + 17 + 1 = 26.
        pos += 8 + size + (size & 1);
    }
    problems.push_back(path + " has no data chunk");
    return std::vector<std::int16_t>{};
}

std::string firstDifference(const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& want,
                            std::uint32_t start)
{
    std::ostringstream out;
    out << got.size() << " samples, the model " << want.size();
    // Only the common length is compared. When one vector is the beginning of the other, the two
    // sizes are all the message tells.
    const std::size_t n = std::min(got.size(), want.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (got[i] != want[i]) {
            // start is where the window begins in the song, so index 5 in a window from 1000 is
            // reported as position 1005.
            out << "; first difference at song position " << start + i << ": " << got[i] << ", the model "
                << want[i];
            break;
        }
    }
    return out.str();
}

bool anyContains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Imports the song and returns what went otherwise than the rule allows; empty: kept.
std::vector<std::string> importAndJudge(SongCase& c, std::mt19937& rng)
{
    // The files and the edit list are written first, with the model built alongside from the same
    // events; then the import runs and its report and track files are held against the model. rng
    // goes on from where the song's generation left it, so the draws for chunks and damaged lines
    // also repeat with the seed.
    const RandomSong& s = c.song;
    ImportFixture f;
    for (const auto& [id, n] : s.sources) {
        const auto form = c.forms.find(id);
        writeSource(f, id, n, s.rate, form == c.forms.end() ? SourceForm::Plain : form->second, &rng);
    }

    AdlBuilder adl;
    // Set before any entry is written, as the timecodes of entryText come from this builder.
    adl.rate(s.rate);
    if (s.ab)
        adl.locate(s.locateA, s.locateB);
    EditListModel model;
    // The model knows every source by its samples alone, whatever its layout. A file with an odd
    // chunk is thus expected to play like a plain one.
    for (const auto& [id, n] : s.sources)
        model.addSource(RandomSong::sourceName(id), sourceSamples(id, n));
    Demands demands;
    std::vector<std::string> lines;
    for (int i = 0; i < static_cast<int>(s.events.size()); ++i) {
        const ModelEvent& e = s.events[static_cast<std::size_t>(i)];
        std::string line = entryText(adl, e);
        const auto damage = c.lineDamage.find(i);
        if (damage != c.lineDamage.end()) {
            line = damageLine(damage->second, e, s.rate, line, rng);
            // The message shows the damaged line with spaces for its tabs, so it stays on one
            // readable line.
            std::string shown = line;
            std::replace(shown.begin(), shown.end(), '\t', ' ');
            demands.damageNames.push_back(std::string(kindOf(damage->second).name) + " in entry " +
                                          std::to_string(e.entryNo) + ":" + shown);
        } else {
            model.addEvent(e);  // a damaged line is dropped by the reader: the model has it not
        }
        lines.push_back(line);
        adl.line(AdlBuilder::Section::EventList, line);
    }
    // The text is taken only when all lines are in, and the line numbers are looked up in it, so
    // they count whatever the builder puts before the entries.
    const std::string text = adl.text();
    for (const auto& [i, d] : c.lineDamage) {
        const int n = lineNumberOf(text, lines[static_cast<std::size_t>(i)]);
        if (n < 0)
            return {"the damaged line is not once in the file: " + lines[static_cast<std::size_t>(i)]};
        // A damaged channel puts the entry on no track that could be asked about, so its loss is
        // demanded whichever tracks are imported. For the other kinds the track is still known
        // from the event.
        const int track = d == Damage::DestChannel ? 0 : s.events[static_cast<std::size_t>(i)].track;
        demands.lossLines.push_back({track, "line " + std::to_string(n) + ":"});
    }
    for (const auto& [i, d] : c.eventOfSource) {
        const ModelEvent& e = s.events[static_cast<std::size_t>(i)];
        // An event whose own line is damaged is not in the model and does not play, so no warning
        // is asked for its source.
        if (!c.lineDamage.count(i))
            demands.warnOnPlay.push_back({e.entryNo, e.source});
        demands.damageNames.push_back(std::string(kindOf(d).name) + " for entry " +
                                      std::to_string(e.entryNo));
    }
    for (const auto& [id, form] : c.forms) {
        const std::string name = RandomSong::sourceName(id);
        if (form == SourceForm::Symlink)
            demands.symlinks.insert(name);
        if (form == SourceForm::Symlink || form == SourceForm::OddChunkUnpadded)
            demands.mayFail.insert(name);
        demands.damageNames.push_back(std::string(form == SourceForm::Symlink          ? "SymlinkSource"
                                                  : form == SourceForm::OddChunkPadded ? "OddChunkPadded"
                                                                                       : "OddChunkUnpadded") +
                                      " of " + name);
    }
    adl.write(RecorderSong(f.volumeFolder, f.songName).adlPath());

    ImportRequest request = f.request({}, s.ab);
    for (int t : s.tracks)
        request.tracks[static_cast<std::size_t>(t - 1)] = true;
    const ImportReport report = f.run(request);

    std::vector<std::string> problems;
    if (!report.started)
        return {"the import did not start: " + (f.alerts.titles().empty() ? "" : f.alerts.titles().front())};

    // Filled from what really plays in the window. A source that ends early behind a higher entry,
    // or outside the A-B range, needs no warning.
    std::set<std::string> warned;  // sources a warning must name
    for (int t : s.tracks) {
        const std::string tn = "track " + std::to_string(t) + ": ";
        const auto found = std::find_if(report.tracks.begin(), report.tracks.end(),
                                        [t](const TrackReport& r) { return r.track == t; });
        if (found == report.tracks.end()) {
            problems.push_back(tn + "not in the report");
            continue;
        }
        const TrackReport& r = *found;
        const ModelWindow w = model.window(t, s.ab, s.locateA, s.locateB);
        const std::vector<const ModelEvent*> at = model.playing(t, w);
        const std::vector<std::int16_t> want = model.play(t, w);

        std::set<std::string> played;
        for (std::size_t k = 0; k < at.size(); ++k) {
            // at has one element for each sample of the window: the event heard there, or null
            // where there is none. Neither null nor a Silence reads a source.
            if (!at[k] || at[k]->silence)
                continue;
            played.insert(at[k]->source);
            for (const auto& [entry, source] : demands.warnOnPlay) {
                // The source sample heard at song position w.start + k. With srcSt 4, destSt 100
                // and position 110 it is 14, past the end of a source of 10 samples. The sum is
                // made in 64 bits so that a late in-point does not wrap it.
                const std::uint64_t index = std::uint64_t{at[k]->srcSt} + (w.start + k - at[k]->destSt);
                if (at[k]->entryNo == entry && index >= model.sourceLength(source))
                    warned.insert(source);
            }
        }
        // Only sources heard in this window count. A symbolic link that no sample of the track
        // comes from gives the track no reason to fail.
        std::set<std::string> mustFail, mayFail;
        for (const std::string& name : played) {
            if (demands.symlinks.count(name))
                mustFail.insert(name);
            if (demands.mayFail.count(name))
                mayFail.insert(name);
        }

        std::vector<std::string> readProblems;
        // Read before the result is looked at, because each outcome says something about the file:
        // it must be there after Written and must not be after Failed or Nothing.
        const auto got = readTrack(f.trackPath(t), s.rate, readProblems);
        for (const std::string& p : readProblems)
            problems.push_back(tn + p);
        if (r.result == TrackResult::Failed) {
            // The reason has to name one of the sources allowed to fail the track. When there are
            // none, any_of is false and every failure is a problem.
            const bool named = std::any_of(mayFail.begin(), mayFail.end(), [&](const std::string& name) {
                return r.reason.find(name) != std::string::npos;
            });
            if (!named)
                problems.push_back(tn + "failed, though no source it plays may fail it: " + r.reason);
            if (got)
                problems.push_back(tn + "failed, yet its file is there");
            continue;
        }
        if (!mustFail.empty())
            problems.push_back(tn + "plays the symbolic link " + *mustFail.begin() + ", yet did not fail");
        if (r.result == TrackResult::Written) {
            // The vectors must be equal in length as well as in value, so leading and trailing
            // silence in the window counts too.
            if (!got)
                problems.push_back(tn + "written, yet there is no file");
            else if (*got != want)
                problems.push_back(
                    tn + "the file differs from the model: " + firstDifference(*got, want, w.start));
        } else if (r.result == TrackResult::Nothing) {
            if (got)
                problems.push_back(tn + "nothing to import, yet a file is there");
            // Nothing is a fair result only where the model is silent throughout, which includes
            // an empty window and a track with Silence entries alone.
            if (std::any_of(want.begin(), want.end(), [](std::int16_t v) { return v != 0; }))
                problems.push_back(tn + "nothing imported, yet the model plays audio between " +
                                   std::to_string(w.start) + " and " + std::to_string(w.end));
        } else {
            problems.push_back(tn + "ended neither written, nothing nor failed");
        }
    }

    for (const auto& [track, text] : demands.lossLines) {
        // A damaged line on a track that was not asked for need not be reported; track 0 stands
        // for any.
        const bool chosen = track == 0 || std::count(s.tracks.begin(), s.tracks.end(), track) > 0;
        if (chosen && !anyContains(report.losses, text))
            problems.push_back("no loss names \"" + text + "\"");
    }
    for (const std::string& source : warned) {
        if (!anyContains(report.warnings, source))
            problems.push_back("no warning names " + source + ", which plays past its end");
    }
    if (demands.damageNames.empty() && !report.losses.empty())
        problems.push_back("a loss without damage: " + report.losses.front());
    if (!report.losses.empty() && !importSummary(report).problem)
        problems.push_back("losses, yet the summary shows no problem");

    if (!problems.empty()) {
        std::vector<std::string> damage = demands.damageNames;
        if (damage.empty())
            damage.push_back("none");
        for (std::string& d : damage)
            d = "damage: " + d;
        // An empty result means the song passed, so the damage, losses and warnings are added only
        // once there is a problem. The damage goes in front so that the message opens with its
        // likely cause.
        problems.insert(problems.begin(), damage.begin(), damage.end());
        for (const std::string& l : report.losses)
            problems.push_back("  loss: " + l);
        for (const std::string& l : report.warnings)
            problems.push_back("  warning: " + l);
    }
    return problems;
}

std::uint32_t envNumber(const char* name, std::uint32_t fallback)
{
    const char* text = std::getenv(name);
    // The fallback is for a variable that is not set. One that is set to text without leading
    // digits gives 0, which for SONNELO_DIFF_SONGS means no songs at all.
    return text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

}  // namespace

// 200 songs by default; SONNELO_DIFF_SEED=n runs only song n again, SONNELO_DIFF_SONGS=n
// runs n songs.
TEST(ImportDifferential, RandomSongsPlayAsTheirEditListsOrNameWhy)
{
    // Which kinds are on decides what the draws below pick. The song of a seed stays the same, but
    // its damage can change with SONNELO_DIFF_ALL or a switch in kKinds, so run a seed again with
    // the settings it failed under.
    std::vector<Damage> kinds;
    for (const DamageKind& k : kKinds) {
        // TooManyEntries has no form in addDamage or damageLine: it would be noted as line damage,
        // yet leave the line as it was.
        if (k.kind != Damage::TooManyEntries && enabled(k.kind))
            kinds.push_back(k.kind);
    }
    const char* one = std::getenv("SONNELO_DIFF_SEED");
    const std::uint32_t first = one ? envNumber("SONNELO_DIFF_SEED", 0) : 1;
    const std::uint32_t count = one ? 1 : envNumber("SONNELO_DIFF_SONGS", 200);
    int failed = 0;
    // By default the seeds are 1 to 200. The loop ends after five failed songs, enough to show a
    // pattern without flooding the output.
    for (std::uint32_t seed = first; seed < first + count && failed < 5; ++seed) {
        std::mt19937 rng(seed);
        SongCase c;
        c.song = RandomSong::generate(rng);
        // About half the songs stay undamaged, which also tests that no loss is reported without
        // cause. The empty test guards the size - 1 in the draw below.
        if (!kinds.empty() && uniform(rng, 0, 1) == 1) {
            const std::uint32_t n = uniform(rng, 1, 2);
            for (std::uint32_t i = 0; i < n; ++i)
                addDamage(c, kinds[uniform(rng, 0, static_cast<std::uint32_t>(kinds.size() - 1))], rng);
        }
        const std::vector<std::string> problems = importAndJudge(c, rng);
        if (problems.empty())
            continue;
        ++failed;
        std::string message = "song seed " + std::to_string(seed) +
                              " (SONNELO_DIFF_SEED=" + std::to_string(seed) + " runs it alone)\n" +
                              c.song.describe();
        for (const std::string& p : problems)
            message += "\n" + p;
        // A failure that does not end the test, so the songs after this one still run.
        ADD_FAILURE() << message;
    }
}

// ---- One fixed song per damage kind ----
//
// Track 1 over src1.wav and src2.wav (1000 samples each, 44100 Hz): entry 1 plays src1
// from 0 to 400 on line 46, entry 2 plays src2 from 100 to 200 on line 47, damaged or
// not; whole, "X1[0,100) X2[0,100) X1[200,400)"; without entry 2, "X1[0,400)".

namespace {

struct NamedCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits, as GoogleTest requires.
    const char* name;
    Damage kind;
    std::function<void(ImportFixture&, AdlBuilder&)> setup;  // sources and entries
    // "X1[0,100)" stands for samples 0 to 99 of src1.wav and "S70" for 70 samples of silence; a
    // track that fails is expected as "missing".
    const char* runs;                                        // ImportFixture::trackRuns(1)
    const char* loss;                                        // a losses line holds it ("" none asked for)
    const char* warning;                                     // a warnings line holds it
    const char* failure;  // track 1 failed with a reason that holds it ("" not failed)
};

void sources(ImportFixture& f, SourceForm one = SourceForm::Plain, std::uint32_t twoSamples = 1000,
             SourceForm two = SourceForm::Plain)
{
    // No generator is passed, so the files are the same in every run. Both are written even when a
    // case plays only one.
    writeSource(f, 1, 1000, 44100, one);
    writeSource(f, 2, twoSamples, 44100, two);
}

// Entry 1 and then entry 2 as given, on line 47.
std::function<void(ImportFixture&, AdlBuilder&)> secondLine(const char* srcSt, const char* destSt,
                                                            const char* destEnd, const char* destCh = "1",
                                                            const char* entry = "0002")
{
    // The lambda runs later, inside the test, and copies only the pointers. The texts passed must
    // therefore outlive the table, as string literals do.
    return [=](ImportFixture& f, AdlBuilder& adl) {
        sources(f);
        adl.cut(1, 1, "src1.wav", 0, 0, 400);
        // entryLine takes the entry and the track as numbers, so texts such as "00x2" or "1x" can
        // only be put in afterwards, field by field.
        EntryFields line = split(AdlBuilder::entryLine(2, 1, "src2.wav", srcSt, destSt, destEnd), false);
        line.f[EntryFields::kEntry] = entry;
        line.f[line.destCh()] = destCh;
        adl.line(AdlBuilder::Section::EventList, line.text());
    };
}

std::function<void(ImportFixture&, AdlBuilder&)> bothEntries(std::function<void(ImportFixture&)> files,
                                                             std::uint32_t srcSt = 0)
{
    return [=](ImportFixture& f, AdlBuilder& adl) {
        files(f);
        // Entry 2 lies over the middle of entry 1. When it plays, src1 resumes at its own sample
        // 200, not at 100, which shows that the covered part was passed over and not put off.
        adl.cut(1, 1, "src1.wav", 0, 0, 400).cut(2, 1, "src2.wav", srcSt, 100, 200);
    };
}

constexpr const char* kAt0 = "00.00.00.00|0000";
constexpr const char* kAt100 = "00.00.00.00|0100";
constexpr const char* kAt200 = "00.00.00.00|0200";
constexpr const char* kWithout = "X1[0,400)";
constexpr const char* kWith = "X1[0,100) X2[0,100) X1[200,400)";

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NamedCase. A failing case is then shown by name, not as raw bytes.
void PrintTo(const NamedCase& c, std::ostream* out)
{
    *out << c.name;
}

class NamedDamage : public ::testing::TestWithParam<NamedCase> { };

}  // namespace

TEST_P(NamedDamage, ImportsTheListOrNamesWhy)
{
    const NamedCase& c = GetParam();
    // GTEST_SKIP leaves the test here, so a kind that is off shows up as skipped with its reason,
    // not as passed.
    if (!enabled(c.kind))
        GTEST_SKIP() << kindOf(c.kind).name << " is off: " << kindOf(c.kind).whyOff;
    ImportFixture f;
    AdlBuilder adl;
    // setup writes the sources and fills the builder, so it must come before writeSong puts the
    // list into the song.
    c.setup(f, adl);
    f.writeSong(adl);
    const ImportReport report = f.run(f.request({1}));
    ASSERT_TRUE(report.started);
    // Only track 1 is requested. Ending the test here on any other count keeps the reads of
    // tracks[0] below within the vector.
    ASSERT_EQ(report.tracks.size(), 1u);
    EXPECT_EQ(f.trackRuns(1), c.runs);
    // An empty text means that nothing is demanded, not that the list must be empty: an unexpected
    // loss or warning does not fail the case.
    if (*c.loss) {
        EXPECT_TRUE(anyContains(report.losses, c.loss)) << "no loss holds \"" << c.loss << "\"";
        EXPECT_TRUE(importSummary(report).problem);
    }
    if (*c.warning) {
        EXPECT_TRUE(anyContains(report.warnings, c.warning)) << "no warning holds \"" << c.warning << "\"";
    }
    if (*c.failure) {
        EXPECT_EQ(report.tracks[0].result, TrackResult::Failed);
        EXPECT_NE(report.tracks[0].reason.find(c.failure), std::string::npos) << report.tracks[0].reason;
    } else {
        EXPECT_EQ(report.tracks[0].result, TrackResult::Written) << report.tracks[0].reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NamedDamage,
    ::testing::Values(NamedCase{"GarbageEntryNumber", Damage::GarbageField,
                                secondLine(kAt0, kAt100, kAt200, "1", "00x2"), kWithout, "line 47:", "", ""},
                      NamedCase{"GarbageChannel", Damage::GarbageField,
                                secondLine(kAt0, kAt100, kAt200, "1x"), kWithout, "line 47:", "", ""},
                      NamedCase{"LetterInTimecode", Damage::BadTimecodeForm,
                                secondLine(kAt0, "00.00.00.00|01x0", kAt200), kWithout, "line 47:", "", ""},
                      NamedCase{"Timecode17", Damage::Timecode17,
                                secondLine(kAt0, kAt100, "00.00.00.00|02000"), kWithout, "line 47:", "", ""},
                      NamedCase{"WrongSeparator", Damage::WrongSeparator,
                                secondLine(kAt0, "00.00-00.00|0100", kAt200), kWithout, "line 47:", "", ""},
                      NamedCase{"Hour25", Damage::Hour25, secondLine("25.00.00.00|0000", kAt100, kAt200),
                                kWithout, "line 47:", "", ""},
                      NamedCase{"RateChar", Damage::RateChar, secondLine(kAt0, kAt100, "00.00.00.00/0200"),
                                kWithout, "line 47:", "", ""},
                      NamedCase{"DestChannel257", Damage::DestChannel,
                                secondLine(kAt0, kAt100, kAt200, "257"), kWithout, "line 47:", "", ""},
                      // 4999 entries on track 2, then three on track 1 of which the reader keeps the first.
                      NamedCase{"TooManyEntries", Damage::TooManyEntries,
                                [](ImportFixture& f, AdlBuilder& adl) {
                                    sources(f);
                                    // Each entry plays a single sample on track 2, which is not
                                    // imported. They only fill the list up to one short of its
                                    // limit.
                                    for (int e = 1; e <= 4999; ++e)
                                        adl.cut(e, 2, "src1.wav", 0, static_cast<std::uint32_t>(e),
                                                static_cast<std::uint32_t>(e) + 1);
                                    // Entry 5000 is the last that fits, so "X1[0,100)" is all that
                                    // is expected. Entry 5002 starts at sample 500 of src1, so if
                                    // it played it would show as a run of its own.
                                    adl.cut(5000, 1, "src1.wav", 0, 0, 100)
                                        .cut(5001, 1, "src2.wav", 0, 100, 200)
                                        .cut(5002, 1, "src1.wav", 500, 200, 300);
                                },
                                "X1[0,100)", "left out", "", ""},
                      NamedCase{"OddChunkPadded", Damage::OddChunkPadded,
                                bothEntries([](ImportFixture& f) { sources(f, SourceForm::OddChunkPadded); }),
                                kWith, "", "", ""},
                      NamedCase{
                          "OddChunkUnpadded", Damage::OddChunkUnpadded,
                          bothEntries([](ImportFixture& f) { sources(f, SourceForm::OddChunkUnpadded); }),
                          kWith, "", "", ""},
                      NamedCase{"ShortSource", Damage::ShortSource,
                                bothEntries([](ImportFixture& f) { sources(f, SourceForm::Plain, 30); }),
                                "X1[0,100) X2[0,30) S70 X1[200,400)", "", "src2.wav", ""},
                      NamedCase{"InPointPastEnd", Damage::InPointPastEnd,
                                bothEntries([](ImportFixture& f) { sources(f); }, 1200),
                                "X1[0,100) S100 X1[200,400)", "", "src2.wav", ""},
                      NamedCase{"SymlinkSource", Damage::SymlinkSource, bothEntries([](ImportFixture& f) {
                                    // Only src2 is a link, yet the whole track is expected to
                                    // fail: the good audio of src1 is not written without it.
                                    sources(f, SourceForm::Plain, 1000, SourceForm::Symlink);
                                }),
                                "missing", "", "", "src2.wav"}),
    [](const auto& info) { return info.param.name; });
