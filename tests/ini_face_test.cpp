// The C++ face alone: ownership, every value type through puts, gets and
// written text, iteration over namesakes, both error styles, streams and
// strings read through the same line splitting as files.
#include <setwick/ini.hpp>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#if __cplusplus >= 202002L
#include <ranges>
#endif

#include "allocation_failure.h"
#include "key_store_fixture.h"
#include "scratch_directory.h"

namespace {

// Inside a namespace, since the C handle type of <setwick/ini.h> holds the
// name IniFile at global scope.
using setwick::IniFile;

using Bytes = std::vector<std::byte>;
using Items = std::vector<std::pair<std::string, std::string>>;

// Every section and item as the face walks them: "section: tag=value".
std::vector<std::string> Walk(const IniFile &ini) {
    std::vector<std::string> walked;
    // The section_name goes to items() as it is. Turned into a plain view first, the second of two
    // namesake sections would be walked as the first.
    for (auto section : ini.sections())
        for (auto [tag, value] : ini.items(section))
            walked.push_back(std::string(section) + ": " + std::string(tag) + "=" + value);
    return walked;
}

// The name keeps its own type because the type decides the lookup: a section_name leads to its own
// section among namesakes, while plain text leads to the section that lookups find.
template <typename Name> Items ItemsOf(const IniFile &ini, const Name &section) {
    Items items;
    for (auto [tag, value] : ini.items(section))
        items.emplace_back(tag, value);
    return items;
}

// Uses the throwing forms, so a text that cannot be read ends the calling test instead of handing
// back a half-filled object.
IniFile Read(std::string_view text, bool sorted = false) {
    IniFile ini(sorted);
    ini.read_string(text);
    return ini;
}

// An IniFile owns one C object and disposes of it; a copy would give that object two owners.
static_assert(!std::is_copy_constructible_v<IniFile> && !std::is_copy_assignable_v<IniFile>);
// Moves that cannot throw let standard containers move their elements when they grow, which
// matters for a type that cannot be copied.
static_assert(std::is_nothrow_move_constructible_v<IniFile> && std::is_nothrow_move_assignable_v<IniFile>);
// The constructor is explicit: IniFile ini(true) compiles, while passing true where an IniFile is
// wanted does not.
static_assert(std::is_constructible_v<IniFile, bool> && !std::is_convertible_v<bool, IniFile>);
// A path or name where the sorting flag belongs does not compile.
static_assert(!std::is_constructible_v<IniFile, const char *> && !std::is_constructible_v<IniFile, char *>);
// Callers that catch std::system_error catch the library's errors too.
static_assert(std::is_base_of_v<std::system_error, setwick::error>);
// A literal as fallback gives back an owning std::string, not the const char * it was passed as,
// since the result may be the stored text instead.
static_assert(std::is_same_v<decltype(std::declval<IniFile &>().get_or("s", "t", "x")), std::string>);
// The type of the fallback picks the type that is read, so 1.5f asks for a float and not a double.
static_assert(std::is_same_v<decltype(std::declval<IniFile &>().get_or("s", "t", 1.5f)), float>);
// Walking gives a section_name rather than a bare view, so that items() can still tell which of
// several namesakes is meant.
static_assert(std::is_same_v<decltype(*std::declval<setwick::section_range>().begin()), setwick::section_name>);
static_assert(std::is_convertible_v<setwick::section_name, std::string_view>);
#if __cplusplus >= 202002L
// Forward ranges can be walked more than once, and their iterators keep working after the range is
// asked for begin() again.
static_assert(std::ranges::forward_range<setwick::section_range>);
static_assert(std::ranges::forward_range<setwick::item_range>);
#endif

// The handle is compared by address at each step, which shows that one C object is passed along
// and never rebuilt. It goes from a to b, from b to c, through a self-move, and back to a by swap.
TEST(Ownership, MovesHandOverTheObjectAndLeaveNone) {
    IniFile a;
    ASSERT_TRUE(a);
    a.put("S", "t", 1);
    IniFile::handle object = a.get();

    IniFile b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), object);
    EXPECT_EQ(b.get<int>("S", "t"), 1);

    IniFile c(true);
    c.put("Other", "t", 2);
    c = std::move(b); // c's own object is disposed of here (LeakSanitizer)
    EXPECT_EQ(c.get(), object);
    EXPECT_FALSE(c.contains("Other"));
    EXPECT_FALSE(b);

    // A move assignment that disposed of its target first would destroy the object here, because
    // source and target are the same. The handle must survive.
    IniFile &same = c;
    c = std::move(same);
    EXPECT_EQ(c.get(), object);

    // a has been empty since the first move, so swapping also covers an operand without an object:
    // a gets the handle and c is left with none.
    swap(a, c);
    EXPECT_EQ(a.get(), object);
    EXPECT_FALSE(c);
}

TEST(Ownership, ReleaseAndAdoptPassTheCObject) {
    IniFile ini;
    ini.put("S", "t", "v");
    // From here on the object belongs to the test. Nothing disposes of it until adopt() takes it
    // over below.
    IniFile::handle object = ini.release();
    EXPECT_FALSE(ini);
    char *value = nullptr;
    // The C call answers 1 for a found item and hands out a copy, which the caller has to release
    // with free().
    EXPECT_EQ(Ini_GetStringCopy(object, "S", "t", &value), 1);
    EXPECT_STREQ(value, "v");
    std::free(value);

    IniFile adopted = IniFile::adopt(object); // disposes of it
    EXPECT_EQ(adopted.get_or("S", "t", "none"), "v");
    // Adopting a null handle is no error; it gives an IniFile that tests false, like one that was
    // moved from.
    EXPECT_FALSE(IniFile::adopt(nullptr));
}

// A released object keeps working with the C API: the filter, which lives in
// the IniFile, is taken off first (AddressSanitizer sees a call into it).
TEST(Ownership, ReleaseTakesTheSectionFilterOff) {
    IniFile ini;
    ini.set_section_filter([](std::string_view name) { return name != "Drop"; });
    IniFile::handle object = ini.release();
    IniFile adopted = IniFile::adopt(object);
    // Both sections must arrive. If the filter were still attached, Drop would be missing, or the
    // call would reach a function that went away with its IniFile.
    adopted.read_string("[Drop]\na=1\n[Keep]\nb=2\n");
    EXPECT_TRUE(adopted.contains("Drop"));
    EXPECT_TRUE(adopted.contains("Keep"));
}

// Every operation, in both forms, on an IniFile that holds no object.
TEST(Ownership, AMovedFromIniFileReportsNullArgumentEverywhere) {
    // source loses its object to moved and is the operand under test in the whole table; moved
    // stays usable as the other side of the copy operations.
    IniFile source;
    IniFile moved = std::move(source);
    std::ostringstream out;
    std::istringstream in("[S]\na=1\n");
    // Pairs the two forms of one operation, so that the loop can hold both to the same code: one
    // has to throw it, the other has to store it in ec.
    struct Operation {
        const char *name;
        std::function<void(IniFile &)> throwing;
        std::function<void(IniFile &, std::error_code &)> reporting;
    };
    // The copy_section rows run in both directions, once from the empty object and once into it,
    // because either side may lack its object. The setters and the walks are listed as well: with
    // no object to act on, even taking a filter off or asking for the sections is an error.
    const Operation operations[] = {
        {"read_file", [](IniFile &i) { i.read_file("x.ini"); }, [](IniFile &i, auto &ec) { i.read_file("x.ini", ec); }},
        {"write_file", [](IniFile &i) { i.write_file("x.ini"); },
         [](IniFile &i, auto &ec) { i.write_file("x.ini", ec); }},
        {"read_stream", [&](IniFile &i) { i.read_stream(in); }, [&](IniFile &i, auto &ec) { i.read_stream(in, ec); }},
        {"read_string", [](IniFile &i) { i.read_string("[S]"); },
         [](IniFile &i, auto &ec) { i.read_string("[S]", ec); }},
        {"write_stream", [&](IniFile &i) { i.write_stream(out); },
         [&](IniFile &i, auto &ec) { i.write_stream(out, ec); }},
        {"write_string", [](IniFile &i) { (void)i.write_string(); },
         [](IniFile &i, auto &ec) { (void)i.write_string(ec); }},
        {"read_registry", [](IniFile &i) { i.read_registry(1, "A"); },
         [](IniFile &i, auto &ec) { i.read_registry(1, "A", ec); }},
        {"write_registry", [](IniFile &i) { i.write_registry(1, "A"); },
         [](IniFile &i, auto &ec) { i.write_registry(1, "A", ec); }},
        {"get", [](IniFile &i) { (void)i.get<int>("S", "t"); },
         [](IniFile &i, auto &ec) { (void)i.get<int>("S", "t", ec); }},
        {"get string", [](IniFile &i) { (void)i.get<std::string>("S", "t"); },
         [](IniFile &i, auto &ec) { (void)i.get<std::string>("S", "t", ec); }},
        {"get bytes", [](IniFile &i) { (void)i.get<Bytes>("S", "t"); },
         [](IniFile &i, auto &ec) { (void)i.get<Bytes>("S", "t", ec); }},
        {"get_or", [](IniFile &i) { (void)i.get_or("S", "t", 1); },
         [](IniFile &i, auto &ec) { (void)i.get_or("S", "t", 1, ec); }},
        {"get_raw", [](IniFile &i) { (void)i.get_raw("S", "t"); },
         [](IniFile &i, auto &ec) { (void)i.get_raw("S", "t", ec); }},
        {"put", [](IniFile &i) { i.put("S", "t", 1); }, [](IniFile &i, auto &ec) { i.put("S", "t", 1, ec); }},
        {"put string", [](IniFile &i) { i.put("S", "t", "v"); },
         [](IniFile &i, auto &ec) { i.put("S", "t", "v", ec); }},
        {"put_raw", [](IniFile &i) { i.put_raw("S", "t", "v"); },
         [](IniFile &i, auto &ec) { i.put_raw("S", "t", "v", ec); }},
        {"contains section", [](IniFile &i) { (void)i.contains("S"); },
         [](IniFile &i, auto &ec) { (void)i.contains("S", ec); }},
        {"contains item", [](IniFile &i) { (void)i.contains("S", "t"); },
         [](IniFile &i, auto &ec) { (void)i.contains("S", "t", ec); }},
        {"erase section", [](IniFile &i) { i.erase("S"); }, [](IniFile &i, auto &ec) { i.erase("S", ec); }},
        {"erase item", [](IniFile &i) { i.erase("S", "t"); }, [](IniFile &i, auto &ec) { i.erase("S", "t", ec); }},
        {"line_of_last_access", [](IniFile &i) { (void)i.line_of_last_access(); },
         [](IniFile &i, auto &ec) { (void)i.line_of_last_access(ec); }},
        {"sections", [](IniFile &i) { (void)i.sections(); }, [](IniFile &i, auto &ec) { (void)i.sections(ec); }},
        {"items", [](IniFile &i) { (void)i.items("S"); }, [](IniFile &i, auto &ec) { (void)i.items("S", ec); }},
        {"set_tokens", [](IniFile &i) { i.set_tokens('<', '>', ":", "#"); },
         [](IniFile &i, auto &ec) { i.set_tokens('<', '>', ":", "#", ec); }},
        {"set_duplicate_checking", [](IniFile &i) { i.set_duplicate_checking(false); },
         [](IniFile &i, auto &ec) { i.set_duplicate_checking(false, ec); }},
        {"set_add_quotes", [](IniFile &i) { i.set_add_quotes(false); },
         [](IniFile &i, auto &ec) { i.set_add_quotes(false, ec); }},
        {"set_keep_layout", [](IniFile &i) { i.set_keep_layout(true); },
         [](IniFile &i, auto &ec) { i.set_keep_layout(true, ec); }},
        {"set_max_value_line_length", [](IniFile &i) { i.set_max_value_line_length(10); },
         [](IniFile &i, auto &ec) { i.set_max_value_line_length(10, ec); }},
        {"set_section_filter", [](IniFile &i) { i.set_section_filter(nullptr); },
         [](IniFile &i, auto &ec) { i.set_section_filter(nullptr, ec); }},
        {"sort", [](IniFile &i) { i.sort(); }, [](IniFile &i, auto &ec) { i.sort(ec); }},
        {"disable_sorting", [](IniFile &i) { i.disable_sorting(); },
         [](IniFile &i, auto &ec) { i.disable_sorting(ec); }},
        {"sort_internally", [](IniFile &i) { i.sort_internally(); },
         [](IniFile &i, auto &ec) { i.sort_internally(ec); }},
        {"disable_internal_sorting", [](IniFile &i) { i.disable_internal_sorting(); },
         [](IniFile &i, auto &ec) { i.disable_internal_sorting(ec); }},
        {"copy_section", [&](IniFile &i) { i.copy_section("S", moved); },
         [&](IniFile &i, auto &ec) { i.copy_section("S", moved, false, ec); }},
        {"copy_section into none", [&](IniFile &i) { moved.copy_section("S", i); },
         [&](IniFile &i, auto &ec) { moved.copy_section("S", i, false, ec); }},
        {"copy_sections", [&](IniFile &i) { i.copy_sections(moved); },
         [&](IniFile &i, auto &ec) { i.copy_sections(moved, false, ec); }},
        {"copy_section_as", [&](IniFile &i) { i.copy_section_as("S", moved, "T"); },
         [&](IniFile &i, auto &ec) { i.copy_section_as("S", moved, "T", false, ec); }},
    };
    for (const Operation &operation : operations) {
        SCOPED_TRACE(operation.name);
        try {
            // An exception of another type passes the handler below and fails the test, so the
            // type is checked along with the code.
            operation.throwing(source);
            ADD_FAILURE() << "no exception";
        } catch (const setwick::error &e) {
            EXPECT_EQ(e.code(), IniError_NullArgument);
        }
        // ec starts with a different error, so an operation that returns without touching it fails
        // the comparison.
        std::error_code ec = make_error_code(IniError_OutOfMemory);
        operation.reporting(source, ec);
        EXPECT_EQ(ec, IniError_NullArgument);
    }
}

// ---- Every value type: put, get, and the same through written text.

template <typename T> bool Same(const T &a, const T &b) {
    // Plain == would fail for NaN, which is unequal to itself, and would accept -0.0 for 0.0. Two
    // NaNs therefore count as the same, and equal numbers must agree in sign as well.
    if constexpr (std::is_floating_point_v<T>)
        return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
    else
        return a == b;
}

// Puts the values under the tags v0, v1 and so on, writes the object as text and reads that into a
// second object. Each value is then fetched from both, so a fault in storing can be told from one
// in writing or reading.
template <typename T> void ExpectRoundTrips(const std::vector<T> &values) {
    SCOPED_TRACE(typeid(T).name());
    IniFile ini;
    // Each value has a tag of its own, because a put to an existing tag replaces its value while
    // duplicate checking is on.
    for (std::size_t i = 0; i < values.size(); ++i)
        ini.put("Values", "v" + std::to_string(i), values[i]);
    const std::string text = ini.write_string();
    const IniFile back = Read(text);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string tag = "v" + std::to_string(i);
        // The cast gives both pointers one type; without it the braces would mix IniFile * and
        // const IniFile *, and the element type could not be deduced.
        for (const IniFile *object : {static_cast<const IniFile *>(&ini), &back}) {
            std::error_code ec;
            std::optional<T> got = object->get<T>("Values", tag, ec);
            // This leaves the helper at once on an empty result, before the next line dereferences
            // it. The test that called the helper goes on with its next type.
            ASSERT_TRUE(got.has_value()) << tag << ": " << ec.message() << "\n" << text;
            EXPECT_TRUE(Same(*got, values[i])) << tag << "\n" << text;
            EXPECT_FALSE(ec);
        }
    }
}

// Starts at 1 because texts refuse a NUL; the result is the 255 remaining byte values in order.
std::string EveryByte() {
    std::string text;
    for (int byte = 1; byte < 256; ++byte)
        text += static_cast<char>(byte);
    return text;
}

TEST(Values, EveryTypeRoundTripsThroughPutsGetsAndText) {
    ExpectRoundTrips<int>({INT_MIN, -1, 0, 42, INT_MAX});
    ExpectRoundTrips<unsigned>({0, 7, UINT_MAX});
    // -4294967296 is -2^32, whose low 32 bits are zero, so a path that narrowed to 32 bits would
    // give 0 back.
    ExpectRoundTrips<std::int64_t>({INT64_MIN, -4294967296, 0, INT64_MAX});
    ExpectRoundTrips<std::uint64_t>({0, 4294967296, UINT64_MAX});
    // long, long long and std::int64_t are distinct or equal types depending on the platform.
    // Naming them separately makes sure that get and put compile and work for each.
    ExpectRoundTrips<long long>({LLONG_MIN, LLONG_MAX});
    ExpectRoundTrips<unsigned long long>({ULLONG_MAX});
    ExpectRoundTrips<long>({LONG_MIN, LONG_MAX});
    ExpectRoundTrips<unsigned long>({ULONG_MAX});
    ExpectRoundTrips<short>({SHRT_MIN, SHRT_MAX});
    ExpectRoundTrips<unsigned short>({0, USHRT_MAX});
    ExpectRoundTrips<signed char>({SCHAR_MIN, SCHAR_MAX});
    // std::uint8_t is a character type to the language, yet it has to be stored as a number: 255
    // and not one byte of text.
    ExpectRoundTrips<std::uint8_t>({0, 255});
    ExpectRoundTrips<bool>({true, false});
    // Doubles of up to 16 significant digits: the library writes no more.
    const double inf = std::numeric_limits<double>::infinity();
    // 1.0 / 3 is written as 0.3333333333333333, whose 16 digits read back as the same double.
    // 9007199254740992 is 2^53 and has exactly 16 digits. The two zeros are told apart by their
    // sign.
    ExpectRoundTrips<double>(
        {0.0, -0.0, 0.1, 1.0 / 3, -2.5, 9007199254740992.0, 1e300, -1e-300, 6.02214076e23, inf, -inf, std::nan("")});
    // Nine significant digits identify any float, so the limit of 16 does not narrow the choice
    // here. FLT_TRUE_MIN is the smallest subnormal, the value closest to being lost as zero.
    ExpectRoundTrips<float>(
        {0.1f, -1.5f, FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, std::numeric_limits<float>::infinity()});
    // The texts are ones that a careless writer would damage: blanks at the ends, quotes,
    // backslashes, line ends, and characters that mean a section, an item or a comment. The 3000
    // characters are far beyond the default value line length of 80.
    ExpectRoundTrips<std::string>({"", "plain", "  spaced  ", "\"quoted\"", "back\\slash", "tab\tline\nreturn\r",
                                   EveryByte(), std::string(3000, 'x'), "[not a section]", "a = b ; c"});
    // Byte data may hold zeros, which strings may not, so this covers 0 to 255 in full.
    Bytes every(256);
    for (int b = 0; b < 256; ++b)
        every[b] = std::byte(b);
    // The empty vector must come back as a present value of no bytes, not as a missing item.
    ExpectRoundTrips<Bytes>({Bytes(), every, Bytes(1000, std::byte{0})});
}

// Fixes the exact output and so the form in which other programs find the values. Any change in
// spacing, quoting, number format or line ends shows here.
TEST(Values, PutsWriteTheLibrarysTexts) {
    IniFile ini;
    ini.put("S", "i", -5);
    ini.put("S", "i64", INT64_MIN);
    ini.put("S", "u64", UINT64_MAX);
    ini.put("S", "d", 0.1);
    ini.put("S", "b", true);
    ini.put("S", "s", "a\tb");
    ini.put("S", "data", Bytes{std::byte{'a'}, std::byte{'b'}, std::byte{'c'}});
    ini.put_raw("S", "raw", "a\\tb");
    // put turns the tab into a backslash and a t, while put_raw takes text that is already in that
    // form, so the lines of s and raw carry the same value. Lines end in CR LF, and an empty line
    // closes the section.
    EXPECT_EQ(ini.write_string(), "[S]\r\ni = -5\r\ni64 = -9223372036854775808\r\nu64 = 18446744073709551615\r\n"
                                  "d = 0.1\r\nb = True\r\ns = \"a\\tb\"\r\ndata = \"EQRS\"\r\nraw = \"a\\tb\"\r\n\r\n");
    // The raw get hands back the text as stored, with the escape still two characters; the get
    // below decodes it, although the item was put raw.
    EXPECT_EQ(ini.get_raw("S", "s"), "a\\tb");
    EXPECT_EQ(ini.get<std::string>("S", "raw"), "a\tb");
    EXPECT_EQ(ini.get_raw<std::string_view>("S", "raw"), "a\\tb");
}

// The view of a decoded string is the object's decoding buffer; the view of a
// raw string is the item's own text, which outlives other gets.
TEST(Values, BorrowedViewsShowTheStoredTexts) {
    IniFile ini;
    ini.put("S", "a", "first\\");
    ini.put("S", "b", "second");
    // The raw view is taken before two decoding gets and compared after them, which is what shows
    // that it does not live in the shared buffer.
    std::optional<std::string_view> raw = ini.get_raw<std::string_view>("S", "a");
    std::optional<std::string_view> decoded = ini.get<std::string_view>("S", "a");
    ASSERT_TRUE(raw && decoded);
    // This has to come before the get of b, which reuses the decoding buffer and so ends the life
    // of this view.
    EXPECT_EQ(*decoded, "first\\");
    EXPECT_EQ(ini.get<std::string_view>("S", "b"), "second");
    // The value ends in one backslash, and the stored text doubles it.
    EXPECT_EQ(*raw, "first\\\\");
    EXPECT_EQ(ini.get<std::string_view>("S", "missing"), std::nullopt);
}

// get<T> of one tag as a double, through the error_code form (ec given) or
// the throwing form.
using Getter = std::function<std::optional<double>(std::error_code *)>;

// The returned function keeps a reference to ini and the tag pointer, so both must outlive it.
// Results of each type become a double so that one table can hold them; the values used in the
// table survive that conversion.
template <typename T> Getter GetAs(const IniFile &ini, const char *tag) {
    return [&ini, tag](std::error_code *ec) {
        std::optional<T> got = ec ? ini.get<T>("S", tag, *ec) : ini.get<T>("S", tag);
        return got ? std::optional<double>(static_cast<double>(*got)) : std::nullopt;
    };
}

// What get<T> gives for each stored text: the value, or nothing with the
// error_code form's code.  The throwing form throws for none of these.
TEST(Values, GetsTellMissingFromUnparsable) {
    IniFile ini;
    ini.put_raw("S", "blank", " ");
    ini.put_raw("S", "word", "abc");
    ini.put("S", "big", 40000);
    ini.put("S", "negative", -1);
    ini.put("S", "huge", 1e300);
    // FLT_MAX is about 3.40282347e38, and values below about 3.40282357e38 still round down to it.
    // So 3.4028236e38 is too large for a float, while the 3.4028235e38 of the next line becomes
    // FLT_MAX.
    ini.put("S", "beyondFloat", 3.4028236e38);
    ini.put("S", "topFloat", 3.4028235e38);
    ini.put_raw("S", "tiny", "1e-50");
    ini.put_raw("S", "tinyNegative", "-1e-50");
    // The least float is about 1.4e-45 and half of it about 7.006e-46. 7e-46 lies just below that
    // half and would round to zero.
    ini.put_raw("S", "belowHalfTheLeastFloat", "7e-46");
    // Below FLT_MIN, about 1.18e-38, a float still has subnormal values, so 1e-40 is kept with
    // reduced precision.
    ini.put_raw("S", "subnormalFloat", "1e-40");
    ini.put_raw("S", "negativeZero", "-0");
    // A missing or blank item gives nothing with an empty code, and an unusable one gives nothing
    // with a code that depends on the type asked for. 40000 does not fit a short, whose top is
    // 32767, or a byte, whose top is 255. -1 is an invalid unsigned number for unsigned, but an
    // invalid integer for uint64.
    struct Case {
        const char *name;
        Getter get;
        std::optional<double> expected;
        std::error_code code;
    } const cases[] = {
        {"missing int", GetAs<int>(ini, "missing"), std::nullopt, {}},
        {"blank int", GetAs<int>(ini, "blank"), std::nullopt, {}},
        {"blank double", GetAs<double>(ini, "blank"), std::nullopt, {}},
        {"word int", GetAs<int>(ini, "word"), std::nullopt, IniError_InvalidIntegerNumber},
        {"word int64", GetAs<std::int64_t>(ini, "word"), std::nullopt, IniError_InvalidIntegerNumber},
        {"word unsigned", GetAs<unsigned>(ini, "word"), std::nullopt, IniError_InvalidUnsignedIntegerNumber},
        {"word double", GetAs<double>(ini, "word"), std::nullopt, IniError_InvalidFloatingPointNumber},
        {"word bool", GetAs<bool>(ini, "word"), std::nullopt, IniError_InvalidBooleanValue},
        {"40000 short", GetAs<short>(ini, "big"), std::nullopt, IniError_InvalidIntegerNumber},
        {"40000 int", GetAs<int>(ini, "big"), 40000, {}},
        {"40000 uint8", GetAs<std::uint8_t>(ini, "big"), std::nullopt, IniError_InvalidUnsignedIntegerNumber},
        {"-1 unsigned", GetAs<unsigned>(ini, "negative"), std::nullopt, IniError_InvalidUnsignedIntegerNumber},
        {"-1 uint64", GetAs<std::uint64_t>(ini, "negative"), std::nullopt, IniError_InvalidIntegerNumber},
        {"-1 signed char", GetAs<signed char>(ini, "negative"), -1, {}},
        {"1e300 float", GetAs<float>(ini, "huge"), std::nullopt, IniError_InvalidFloatingPointNumber},
        {"1e300 double", GetAs<double>(ini, "huge"), 1e300, {}},
        {"beyond float", GetAs<float>(ini, "beyondFloat"), std::nullopt, IniError_InvalidFloatingPointNumber},
        {"rounds to the top float", GetAs<float>(ini, "topFloat"), FLT_MAX, {}},
        // A float refuses a value that would become 0, and takes one that
        // keeps some precision, as the double get does for doubles.
        {"1e-50 float", GetAs<float>(ini, "tiny"), std::nullopt, IniError_InvalidFloatingPointNumber},
        {"1e-50 double", GetAs<double>(ini, "tiny"), 1e-50, {}},
        {"-1e-50 float", GetAs<float>(ini, "tinyNegative"), std::nullopt, IniError_InvalidFloatingPointNumber},
        {"below half the least float", GetAs<float>(ini, "belowHalfTheLeastFloat"), std::nullopt,
         IniError_InvalidFloatingPointNumber},
        {"subnormal float", GetAs<float>(ini, "subnormalFloat"), static_cast<double>(1e-40f), {}},
        {"-0 float", GetAs<float>(ini, "negativeZero"), 0.0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The stale code proves that the get clears ec itself when the item is missing, blank or
        // good.
        std::error_code ec = make_error_code(IniError_OutOfMemory);
        // Optionals are equal when both are empty or both hold equal numbers; -0.0 and 0.0 are
        // equal in this comparison.
        EXPECT_EQ(c.get(&ec), c.expected);
        EXPECT_EQ(ec, c.code);
        // A null pointer selects the throwing form, which must give the same result without
        // throwing, even for text that does not parse.
        EXPECT_EQ(c.get(nullptr), c.expected);
    }
}

// The form without ec hides why the fallback was used; the form with ec returns the same value and
// tells an unparsable item from a missing one.
TEST(Values, GetOrFallsBackOnMissingAndUnparsableValues) {
    IniFile ini;
    ini.put_raw("S", "word", "abc");
    ini.put("S", "n", 12);
    EXPECT_EQ(ini.get_or("S", "n", 0), 12);
    EXPECT_EQ(ini.get_or("S", "missing", 7), 7);
    EXPECT_EQ(ini.get_or("S", "word", 7), 7);
    // The same item that fails as an integer succeeds here, because a text fallback asks for a
    // string and abc is one.
    EXPECT_EQ(ini.get_or("S", "word", "fallback"), "abc");
    EXPECT_EQ(ini.get_or("S", "missing", std::string(200, 'f')), std::string(200, 'f'));

    std::error_code ec;
    EXPECT_EQ(ini.get_or("S", "word", 7, ec), 7);
    EXPECT_EQ(ec, IniError_InvalidIntegerNumber);
    EXPECT_EQ(ini.get_or("S", "n", 7, ec), 12);
    EXPECT_FALSE(ec);
    EXPECT_EQ(ini.get_or("S", "missing", "x", ec), "x");
    EXPECT_FALSE(ec);
}

// A text argument is cut by nothing: views are copied whole, whatever their
// length, and a NUL inside a text is refused instead of cutting it short.
TEST(Texts, NamesAndValuesPassWholeOrNotAtAll) {
    const std::string backing(1200, 'n');
    for (std::size_t length : {0u, 1u, 111u, 112u, 113u, 1000u}) {
        SCOPED_TRACE(length);
        // A view into a longer text: nothing ends it where the C API could see.
        const std::string_view name(backing.data(), length);
        IniFile ini;
        // The value is five characters longer than the tag and starts at the same place, so a
        // length mixed up between the two would show. For length 0, the tag is empty and the value
        // is nnnnn. The longest view, 1005 characters, still ends inside the backing text.
        ini.put("S", name, std::string_view(backing.data(), length + 5));
        EXPECT_EQ(ini.get<std::string>("S", std::string(length, 'n')), std::string(length + 5, 'n'));
        EXPECT_TRUE(ini.contains("S", name));
    }

    IniFile ini;
    ScratchDirectory scratch;
    // The count of 3 is needed: built from the literal alone, the string would end at the NUL and
    // hold just a.
    const std::string withNul("a\0b", 3);
    const std::string_view viewWithNul(withNul);
    // The NUL is tried as a section, a tag, a value, a raw value and a path, as a string and as a
    // view. Each call must be refused before anything is stored or opened.
    for (auto put : std::initializer_list<std::function<void(std::error_code &)>>{
             [&](std::error_code &ec) { ini.put(withNul, "t", 1, ec); },
             [&](std::error_code &ec) { ini.put("S", viewWithNul, 1, ec); },
             [&](std::error_code &ec) { ini.put("S", "t", withNul, ec); },
             [&](std::error_code &ec) { ini.put("S", "t", viewWithNul, ec); },
             [&](std::error_code &ec) { ini.put_raw("S", "t", withNul, ec); },
             [&](std::error_code &ec) { ini.write_file(std::filesystem::path(scratch.At(withNul)), ec); },
         }) {
        std::error_code ec;
        put(ec);
        EXPECT_EQ(ec, IniError_ValueOutOfRange);
    }
    // Not even the section may have been created by a refused put.
    EXPECT_TRUE(ini.sections().empty());
    // A path cut at its NUL would have left a file named a.
    EXPECT_FALSE(std::filesystem::exists(scratch.At("a")));
    EXPECT_THROW(ini.put("S", "t", withNul), setwick::error);
    std::error_code ec;
    // A lookup with such a name is an error, not a missing item; cut short, it would have asked
    // for the tag a instead.
    EXPECT_EQ(ini.get<int>("S", viewWithNul, ec), std::nullopt);
    EXPECT_EQ(ec, IniError_ValueOutOfRange);
}

// ---- Iteration.

TEST(Iteration, WalksNamesakeSectionsAndItemsEachWithItsOwnValues) {
    // Names match without regard to case, so A and a are namesakes, yet each keeps its own
    // spelling and items. The doubled backslash leaves an escape for the library to decode into a
    // tab.
    const IniFile ini = Read("[A]\nx = 1\nx = \"2\\t\"\n[Empty]\n[B]\ny = 3\n[a]\nx = 4\n");
    EXPECT_EQ(Walk(ini), (std::vector<std::string>{"A: x=1", "A: x=2\t", "B: y=3", "a: x=4"}));

    // begin() and end() come from two separate ranges, so iterators of different range objects
    // over one IniFile must be comparable.
    std::vector<std::string> names(ini.sections().begin(), ini.sections().end());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Empty", "B", "a"}));
    EXPECT_EQ(ini.sections().size(), 4u);

    // By name: the section lookups find, the first of its name here.
    EXPECT_EQ(ItemsOf(ini, "a"), (Items{{"x", "1"}, {"x", "2\t"}}));
    // Blanks around a section name do not count in a lookup.
    EXPECT_EQ(ItemsOf(ini, " B "), (Items{{"y", "3"}}));
    EXPECT_TRUE(ini.items("Empty").empty());
    // A section that is not there gives an empty range and no error, just as an empty section
    // does.
    EXPECT_TRUE(ini.items("Missing").empty());
    EXPECT_EQ(ini.items("A").size(), 2u);
}

TEST(Iteration, FollowsTheOutputOrder) {
    const IniFile sorted = Read("[Panel]\nz=1\na=2\n[General]\nt=3\n", true);
    EXPECT_EQ(Walk(sorted), (std::vector<std::string>{"General: t=3", "Panel: a=2", "Panel: z=1"}));
    IniFile unsorted = Read("[Panel]\nz=1\na=2\n[General]\nt=3\n");
    // Sorting internally leaves the visible order as it was read, which the next check shows; the
    // later sort() does change it, to the order of the object that was made sorted.
    unsorted.sort_internally();
    EXPECT_EQ(Walk(unsorted), (std::vector<std::string>{"Panel: z=1", "Panel: a=2", "General: t=3"}));
    unsorted.sort();
    EXPECT_EQ(Walk(unsorted), Walk(sorted));
}

// A section_name has to behave like text in comparisons from either side and in output, although
// it carries more than the text.
TEST(Iteration, NamesComparesAsViewsAndRangesOutliveMoves) {
    IniFile ini = Read("[General]\nt = 1\n");
    setwick::section_range sections = ini.sections();
    setwick::section_name name = *sections.begin();
    EXPECT_TRUE(name == "General");
    EXPECT_TRUE("General" == name);
    EXPECT_FALSE(name != std::string_view("General"));
    std::ostringstream printed;
    printed << name;
    EXPECT_EQ(printed.str(), "General");

    setwick::item_range items = ini.items(name);
    // The ranges and the name were taken from ini, which is empty after this line. They still work
    // because they follow the C object, and that now belongs to moved.
    IniFile moved = std::move(ini);
    EXPECT_EQ(*sections.begin(), "General");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ((*items.begin()).second, "1");
}

// A section_name finds its own section wherever it has moved to.
TEST(Iteration, AStaleSectionNameWalksTheSectionOfItsName) {
    IniFile ini = Read("[A]\nx=1\n[B]\ny=2\n[B]\ny=3\n");
    // The iterator outlives the temporary range it came from. Two steps take it from A past the
    // first B to the second.
    auto it = ini.sections().begin();
    ++it;
    ++it;
    const std::string secondB(*it);
    setwick::section_name staleSecondB = *it;
    EXPECT_EQ(ItemsOf(ini, staleSecondB), (Items{{"y", "3"}}));
    // The second B moves from position 2 to position 1, so a lookup by position alone would fail,
    // and one by name alone would find the first B with y=2.
    ini.erase("A");
    // Its position now holds nothing; its own text is still there.
    EXPECT_EQ(ItemsOf(ini, staleSecondB), (Items{{"y", "3"}}));
    // Seen as a plain view it is just a name: the first B.
    EXPECT_EQ(ItemsOf(ini, std::string_view(staleSecondB)), (Items{{"y", "2"}}));
    EXPECT_EQ(secondB, "B");
}

// Removes a section ahead of the walk while the walk is at A. The loop must end by itself and must
// not read what was removed.
TEST(Iteration, ChangesDuringAWalkNeverReachBeyondTheObject) {
    IniFile ini = Read("[A]\nx=1\n[B]\ny=2\n[C]\nz=3\n");
    std::vector<std::string> seen;
    for (auto section : ini.sections()) {
        seen.emplace_back(section);
        if (section == "A")
            ini.erase("C");
    }
    // The walk still takes the three steps it began with; the third finds no section and yields an
    // empty name.
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", ""}));
}

// ---- Errors.

TEST(Errors, CarryTheLibrarysCodesAndMessages) {
    const std::error_category &category = setwick::ini_category();
    EXPECT_STREQ(category.name(), "setwick-ini");
    // Codes without a meaning of their own go through the same lookup, so the category must agree
    // with the C function for whatever number it is given.
    for (int code : {-12, -14, -65, -94, -5001, -5021, -5025, -9999, 0})
        EXPECT_EQ(category.message(code), Ini_GetErrorString(code)) << code;
    // The enumerator converts to a std::error_code by itself, which is also what lets the tests
    // compare ec with an IniError value directly.
    std::error_code ec = IniError_NotFound;
    EXPECT_EQ(&ec.category(), &category);
    EXPECT_EQ(ec.value(), -94);

    IniFile ini;
    ScratchDirectory scratch;
    const std::string missing = scratch.At("missing.ini");
    try {
        ini.read_file(missing);
        ADD_FAILURE() << "no exception";
    } catch (const setwick::error &e) {
        EXPECT_EQ(e.code(), IniError_FileNotOpenedForReading);
        // The message has to name the file as well as the failure, since the code alone does not
        // say which path was meant.
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Could Not Open File For Reading"), std::string::npos) << e.what();
    }
    // ec still holds NotFound from above, so the call has to replace an older error and the two
    // successful calls below have to clear one.
    ini.read_file(missing, ec);
    EXPECT_EQ(ec, IniError_FileNotOpenedForReading);
    ini.put("S", "t", 1);
    ini.write_file(scratch.At("written.ini"), ec);
    EXPECT_FALSE(ec);
    ini.read_file(scratch.At("written.ini"), ec);
    EXPECT_FALSE(ec);
}

// A file error says the system's reason, found from the path after the
// fact; the codes stay the library's.
TEST(Errors, FileErrorsSayTheSystemsReason) {
    ScratchDirectory scratch;
    // This regular file serves as a folder in some of the paths below, and as the file that can be
    // read and written at the end.
    WriteWholeFile(scratch.At("plain.ini"), "[s]\nk = 1\n");
    ASSERT_TRUE(std::filesystem::create_directory(scratch.At("folder.ini")));
    const std::string d = scratch.Path();
    // Windows answers a folder read with -5001, and a path through a file
    // with -95: the reasons are the same.
#ifdef _WIN32
    const int readFolderCode = IniError_FileNotOpenedForReading, throughFileCode = IniError_AccessDenied;
#else
    const int readFolderCode = IniError_ErrorReadingFromFile, throughFileCode = IniError_FileStatusUnavailable;
#endif
    // Each row gives a path, the library's code and the reason expected for it. A missing folder
    // is named as the full parent of the file: d/x/y, though d/x is missing too. A file in the
    // place of a folder is named itself, so d/plain.ini/x/app.ini gives d/plain.ini.
    const struct {
        const char *name;
        bool write;
        std::string path;
        int code;
        std::string reason;
    } cases[] = {
        {"read_missing_file", false, d + "/missing.ini", IniError_FileNotOpenedForReading, "no such file"},
        {"read_in_missing_folder", false, d + "/x/y/app.ini", IniError_FileNotOpenedForReading,
         "no such folder: " + d + "/x/y"},
        {"read_through_a_file", false, d + "/plain.ini/app.ini", IniError_FileNotOpenedForReading,
         "not a folder: " + d + "/plain.ini"},
        {"read_a_folder", false, d + "/folder.ini", readFolderCode, "a folder, not a file"},
        {"write_in_missing_folder", true, d + "/x/app.ini", IniError_AccessDenied, "no such folder: " + d + "/x"},
        {"write_through_a_file", true, d + "/plain.ini/x/app.ini", throughFileCode,
         "not a folder: " + d + "/plain.ini"},
        {"write_onto_a_folder", true, d + "/folder.ini", IniError_AccessDenied, "a folder, not a file"},
#ifndef _WIN32
        {"write_onto_a_device", true, "/dev/null", IniError_AccessDenied, "not a regular file"},
#endif
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini;
        ini.put("s", "k", 1);
        std::error_code ec;
        c.write ? ini.write_file(c.path, ec) : ini.read_file(c.path, ec);
        EXPECT_EQ(ec.value(), c.code) << ec.message();
        // The reason is worked out from the path and the code after the failure, so the file
        // system must not change between the call and this line.
        EXPECT_EQ(setwick::file_failure_reason(c.path, ec.value()), c.reason);
        try {
            c.write ? ini.write_file(c.path) : ini.read_file(c.path);
            ADD_FAILURE() << "no exception";
        } catch (const setwick::error &e) {
            EXPECT_EQ(e.code().value(), c.code);
            // The whole text is fixed: the method, the path, the library's message for the code,
            // and the reason in parentheses.
            EXPECT_EQ(std::string(e.what()), std::string("setwick::IniFile::") +
                                                 (c.write ? "write_file " : "read_file ") + c.path + ": " +
                                                 Ini_GetErrorString(c.code) + " (" + c.reason + ")");
        }
    }
    // Nothing to say: a file that reads and writes, a code not about files.
    EXPECT_EQ(setwick::file_failure_reason(d + "/plain.ini", IniError_AccessDenied), "");
    EXPECT_EQ(setwick::file_failure_reason(d + "/plain.ini", IniError_FileNotOpenedForReading), "");
    EXPECT_EQ(setwick::file_failure_reason(d + "/missing.ini", IniError_OutOfMemory), "");
    EXPECT_EQ(setwick::file_failure_reason(d + "/missing.ini", IniError_DiskFull), "");
    // An error made without a reason reads as the system_error's own.
    EXPECT_EQ(std::string(setwick::error(IniError_NotFound, "where").what()),
              std::string("where: ") + Ini_GetErrorString(IniError_NotFound));
}

// Setters return the setting they replace, so each expectation gives the state before the call.
// The first calls thus show the defaults: a length of 80, quotes on, layout not kept and
// duplicates checked.
TEST(Errors, OptionSettersReportRangesAndPreviousSettings) {
    IniFile ini;
    std::error_code ec;
    EXPECT_EQ(ini.set_max_value_line_length(40), 80);
    EXPECT_THROW(ini.set_max_value_line_length(1025), setwick::error);
    // A refused setting returns 0 and changes nothing; the next call still reports 40 as the
    // previous length.
    EXPECT_EQ(ini.set_max_value_line_length(-1, ec), 0);
    EXPECT_EQ(ec, IniError_ValueOutOfRange);
    EXPECT_EQ(ini.set_max_value_line_length(80), 40);
    EXPECT_TRUE(ini.set_add_quotes(false));
    EXPECT_FALSE(ini.set_add_quotes(true, ec));
    EXPECT_FALSE(ini.set_keep_layout(true));
    EXPECT_TRUE(ini.set_keep_layout(false, ec));
    EXPECT_FALSE(ec);
    EXPECT_TRUE(ini.set_duplicate_checking(false));
    // With the check off, the second put adds another t instead of replacing the first one.
    ini.put("S", "t", 1);
    ini.put("S", "t", 2);
    EXPECT_EQ(ItemsOf(ini, "S"), (Items{{"t", "1"}, {"t", "2"}}));

    ini.set_tokens('<', '>', ":", "#");
    EXPECT_EQ(ini.write_string(), "<S>\r\nt : 1\r\nt : 2\r\n\r\n");
    ini.set_tokens('\0', '\0', "", nullptr); // keeps every token
    EXPECT_EQ(ini.write_string(), "<S>\r\nt : 1\r\nt : 2\r\n\r\n");
    // Eight characters are refused and the seven below are taken. The refusal covers the whole
    // call: the brackets passed along with the long token are not applied either, so the text is
    // still written with < and >.
    ini.set_tokens('[', ']', "12345678", "#", ec);
    EXPECT_EQ(ec, IniError_ValueOutOfRange);
    EXPECT_EQ(ini.write_string(), "<S>\r\nt : 1\r\nt : 2\r\n\r\n");
    ini.set_tokens('[', ']', "1234567", "#", ec);
    EXPECT_FALSE(ec);
    // Tokens belong to one object. Read makes a new one, which does not take 1234567 as its
    // separator and so finds no integer under x.
    EXPECT_EQ(Read("[T]\nx 1234567 5\n").get<int>("T", "x"), std::nullopt);
}

// ---- Text from streams and strings splits into lines as files do.

std::string LongLine(std::size_t length) { return "[S]\nlong = " + std::string(length, 'v') + "\n"; }

TEST(Text, StreamsAndStringsReadAsTheSameFileWould) {
    ScratchDirectory scratch;
    // The texts vary the line ends (CR LF, LF, CR, LF CR and mixtures), leave the last line open,
    // and use lines long enough to stretch a buffer. In 2047 - 11, the 11 stands for the
    // characters of the section line and of the tag with its equals sign, so the line end comes
    // right after 2047 characters.
    const std::string texts[] = {
        "[S]\r\na = 1\r\n\r\nb = 2\r\n",
        "[S]\na = 1\n\nb = 2",
        "[S]\ra = 1\r\rb = 2\r",
        "[S]\n\ra = 1\n\r\n\rb = 2\n\r",
        "\n[S]\r\r\na = 1\0b = 2\n",
        "; head\r\n[S] ; x\r\na = \"quoted \\\" value\"\r\nc Line0001 = one\r\nc Line0002 = two\r\n",
        LongLine(1500),
        LongLine(2047 - 11) + "after = 1\n",
        std::string(5000, '\n') + "[S]\na=1\n",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 60)));
        const std::string path = scratch.At("same.ini");
        WriteWholeFile(path, text);
        IniFile fromFile;
        fromFile.read_file(path);
        IniFile fromString;
        fromString.read_string(text);
        IniFile fromStream;
        std::istringstream in(text);
        fromStream.read_stream(in);
        // The object read from the file is the measure; the string and the stream must produce the
        // same text.
        const std::string written = fromFile.write_string();
        EXPECT_EQ(fromString.write_string(), written);
        EXPECT_EQ(fromStream.write_string(), written);
        // The three objects get the same lookups in the same order, ending with b, because
        // line_of_last_access() depends on the latest access.
        for (IniFile *ini : {&fromFile, &fromString, &fromStream}) {
            for (auto [tag, value] : ini->items("S"))
                ASSERT_TRUE(ini->contains("S", tag));
            (void)ini->get<std::string>("S", "b");
        }
        // Equal line numbers show that empty lines and mixed line ends are counted alike, which
        // the written text alone would not reveal.
        EXPECT_EQ(fromString.line_of_last_access(), fromFile.line_of_last_access());
        EXPECT_EQ(fromStream.line_of_last_access(), fromFile.line_of_last_access());
    }
}

TEST(Text, WritesTheBytesOfTheFile) {
    ScratchDirectory scratch;
    // Comments and a value of 200 characters, longer than the default line length of 80, make the
    // output more than plain items.
    IniFile ini = Read("; head\n[S]\n; about a\na = 1\nlong = " + std::string(200, 'x') + "\n");
    ini.put("S", "s", "quote\" and \\");
    ini.write_file(scratch.At("out.ini"));
    const std::string file = ReadWholeFile(scratch.At("out.ini"));
    EXPECT_EQ(ini.write_string(), file);
    std::ostringstream out;
    ini.write_stream(out);
    EXPECT_EQ(out.str(), file);
    // Text the library wrote must read and write back unchanged, or a file would drift a little
    // with each save.
    EXPECT_EQ(Read(file).write_string(), file);
}

TEST(Text, AKeptLayoutGoesThroughAStringAndAStreamByteForByte) {
    // The text mixes three kinds of line end, uneven spacing, a trailing comment and a last line
    // without an end. The ordinary writer would bring these into one form, so byte equality shows
    // that the layout was kept.
    const std::string text = "# settings\n[S]\na=1\r\n\n  b = 2 ; note\rc=3";
    IniFile ini;
    ini.set_keep_layout(true);
    ini.read_string(text);
    EXPECT_EQ(ini.write_string(), text);
    std::ostringstream out;
    ini.write_stream(out);
    EXPECT_EQ(out.str(), text);
    // Only the value changes from 1 to 5; the missing blanks around its equals sign and the CR LF
    // after it stay as they were.
    ini.put("S", "a", 5);
    const std::string changed = "# settings\n[S]\na=5\r\n\n  b = 2 ; note\rc=3";
    EXPECT_EQ(ini.write_string(), changed);
    std::ostringstream changedOut;
    ini.write_stream(changedOut);
    EXPECT_EQ(changedOut.str(), changed);
}

TEST(Text, StreamFailuresAreReported) {
    IniFile ini;
    // A file stream that could not open is already in a failed state, and that is reported like a
    // file that would not open.
    std::ifstream unopened("/nonexistent/folder/x.ini");
    std::error_code ec;
    ini.read_stream(unopened, ec);
    EXPECT_EQ(ec, IniError_FileNotOpenedForReading);
    EXPECT_THROW(ini.read_stream(unopened), setwick::error);

    ini.put("S", "t", 1);
    // A stream without a buffer is bad from the start, so the write must notice the stream's state
    // rather than count on an exception.
    std::ostream nowhere(nullptr);
    ini.write_stream(nowhere, ec);
    EXPECT_EQ(ec, IniError_FileIOError);

    // Reading to the end sets failbit; a stream that throws on it still reads.
    std::istringstream strict("[T]\nu = 2\n");
    // The stream is told to throw on failbit, which an ordinary read to the end would set.
    strict.exceptions(std::ios::failbit | std::ios::badbit);
    ini.read_stream(strict);
    EXPECT_EQ(ini.get<int>("T", "u"), 2);
}

// Stream buffers that break: one throws on its second read, one on its
// first write, one refuses to write.
class ThrowingInput : public std::streambuf {
  protected:
    // The first call delivers 13 characters whatever count is asked for, so the caller's buffer
    // must have room for them. The text stops inside the line [T], before its line end.
    std::streamsize xsgetn(char *buffer, std::streamsize) override {
        // The counter is 0 on the first call and 1 on the second, which throws.
        if (reads_++)
            throw std::runtime_error("input broke");
        const std::string_view text = "[S]\na = 1\n[T]";
        text.copy(buffer, text.size());
        return static_cast<std::streamsize>(text.size());
    }

  private:
    int reads_ = 0;
};

class ThrowingOutput : public std::streambuf {
  protected:
    // The buffer sets up no put area, so the first character written already arrives here.
    int_type overflow(int_type) override { throw std::runtime_error("output broke"); }
};

class RefusingOutput : public std::streambuf {
  protected:
    // Returning eof is how a stream buffer says that it could not take a character, without any
    // exception.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// An exception must not pass through the C library's frames. It is held until the library has
// returned, then thrown again or, in the error_code form, turned into a code.
TEST(Text, ExceptionsOfStreamsComeBackAfterTheLibraryReturns) {
    for (bool throwing : {true, false}) {
        SCOPED_TRACE(throwing);
        ThrowingInput buffer;
        std::istream in(&buffer);
        IniFile ini;
        std::error_code ec;
        if (throwing)
            EXPECT_THROW(ini.read_stream(in), std::runtime_error);
        else
            ini.read_stream(in, ec);
        // In the throwing round ec is not passed to the call and stays empty.
        EXPECT_EQ(ec, throwing ? std::error_code() : make_error_code(IniError_ErrorReadingFromFile));
        EXPECT_EQ(ini.get<int>("S", "a"), 1); // what was read before stays
        // The line [T] was never finished when the input broke, so it does not count as a section.
        EXPECT_FALSE(ini.contains("T"));
    }

    IniFile ini;
    ini.put("S", "t", 1);
    ThrowingOutput throwing;
    RefusingOutput refusing;
    std::ostream strictThrowing(&throwing), quietThrowing(&throwing), strictRefusing(&refusing),
        quietRefusing(&refusing);
    // With badbit in its exception mask, a stream passes on what its buffer threw, here a
    // std::runtime_error. A buffer that merely refuses leaves nothing to pass on, so the stream
    // raises its own ios_base::failure.
    strictThrowing.exceptions(std::ios::badbit);
    strictRefusing.exceptions(std::ios::badbit);
    EXPECT_THROW(ini.write_stream(strictThrowing), std::runtime_error);
    EXPECT_THROW(ini.write_stream(strictRefusing), std::ios_base::failure);
    // The quiet streams have no exception mask, so the failure shows in the code and in the
    // stream's bad state.
    for (std::ostream *out : {&quietThrowing, &quietRefusing}) {
        std::error_code ec;
        ini.write_stream(*out, ec);
        EXPECT_EQ(ec, IniError_FileIOError);
        EXPECT_TRUE(out->bad());
    }
    std::error_code ec;
    // The stream is still bad from the earlier write; clearing it lets this write reach the buffer
    // and fail there again.
    strictThrowing.clear();
    // The error_code form reports a code even for a stream that is set to throw.
    ini.write_stream(strictThrowing, ec);
    EXPECT_EQ(ec, IniError_FileIOError);
}

TEST(Text, TheSectionFilterDecidesAndItsExceptionsComeBack) {
    IniFile ini;
    std::vector<std::string> asked;
    // The filter holds a reference to asked and goes on being called after the move below, so
    // asked has to outlive both objects.
    ini.set_section_filter([&](std::string_view name) {
        asked.emplace_back(name);
        return name != "Drop";
    });
    ini.read_string("[ Keep ]\na=1\n[Drop]\nb=2\n[Also]\nc=3\n");
    // The filter is asked once for each section line, in order, and sees the name without the
    // blanks around it.
    EXPECT_EQ(asked, (std::vector<std::string>{"Keep", "Drop", "Also"}));
    // Refusing a section drops its items as well, so b=2 does not end up under Keep.
    EXPECT_EQ(Walk(ini), (std::vector<std::string>{"Keep: a=1", "Also: c=3"}));

    IniFile moved = std::move(ini); // the filter moves along
    moved.read_string("[Drop]\nd=4\n");
    EXPECT_FALSE(moved.contains("Drop"));

    moved.set_section_filter([](std::string_view name) -> bool {
        if (name == "Bad")
            throw std::invalid_argument("bad section");
        return true;
    });
    // The exception keeps its own type on the way out, so the caller catches what the filter threw
    // and not a setwick::error.
    EXPECT_THROW(moved.read_string("[Good]\ng=1\n[Bad]\nh=2\n[Later]\nl=3\n"), std::invalid_argument);
    EXPECT_TRUE(moved.contains("Good"));
    EXPECT_FALSE(moved.contains("Later")); // dropped once the filter threw
    std::error_code ec;
    moved.read_string("[Bad]\n", ec);
    // With an error_code there is no way to hand over the filter's exception, so it appears as a
    // read error.
    EXPECT_EQ(ec, IniError_ErrorReadingFromFile);
    moved.read_string("[Fine]\nf=1\n", ec); // the filter is asked again on the next read
    EXPECT_FALSE(ec);
    EXPECT_TRUE(moved.contains("Fine"));

    // A null filter takes the old one off, and the section that made it throw is now read like any
    // other.
    moved.set_section_filter(nullptr);
    moved.read_string("[Bad]\nb=1\n");
    EXPECT_TRUE(moved.contains("Bad"));
}

// ---- Removal, copy and the key store.

TEST(Changes, EraseRemovesEveryNamesakeSection) {
    IniFile ini = Read("[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n");
    // One call removes both A and a; that is why the next one finds nothing and returns false.
    EXPECT_TRUE(ini.erase("a"));
    EXPECT_FALSE(ini.erase("A"));
    EXPECT_FALSE(ini.contains("A"));
    // erase tells by its result whether there was something to remove. Taking the last item leaves
    // the section B in place, empty.
    EXPECT_TRUE(ini.erase("B", "y"));
    EXPECT_FALSE(ini.erase("B", "y"));
    EXPECT_FALSE(ini.contains("B", "y"));
    EXPECT_TRUE(ini.contains("B"));
}

TEST(Changes, SectionsCopyAsStoredText) {
    IniFile source = Read("[General]\nn = 5\ns = \"a\\tb\"\n[Empty]\n[Other]\no = 1\n");
    IniFile destination;
    // This item shows what the true below does: the copied section replaces the one in the
    // destination, and old is gone.
    destination.put("General", "old", 1);
    source.copy_section("general", destination, true);
    // The escaped tab is copied in its stored form, neither decoded nor escaped a second time, so
    // it still reads as one tab.
    EXPECT_EQ(ItemsOf(destination, "General"), (Items{{"n", "5"}, {"s", "a\tb"}}));
    source.copy_section_as("Other", destination, "Renamed");
    EXPECT_EQ(destination.get<int>("Renamed", "o"), 1);
    IniFile all;
    source.copy_sections(all);
    EXPECT_EQ(Walk(all), (std::vector<std::string>{"General: n=5", "General: s=a\tb", "Other: o=1"}));
    // Source and destination are the same object here, so the copy adds a section to what it is
    // reading from.
    source.copy_section_as("General", source, "Twin");
    EXPECT_EQ(source.get<int>("Twin", "n"), 5);
    std::error_code ec;
    // A null name is reported through ec and is not taken as an empty one. The error_code form
    // needs the replace flag spelled out before ec.
    source.copy_section(nullptr, destination, false, ec);
    EXPECT_EQ(ec, IniError_NullArgument);
}

// Adds nothing to the fixture; the derived class gives these tests a suite name of their own.
class FaceKeyStoreTest : public KeyStoreTest {};

TEST_F(FaceKeyStoreTest, ObjectsRoundTripThroughTheKeyStore) {
    IniFile ini;
    // An integer, a text with an escape and a floating point number must each come back through
    // the get of its own type.
    ini.put("General", "n", -5);
    ini.put("General", "s", "tab\there");
    ini.put("Panel", "d", 2.5);
    ini.write_registry(1, "Software\\Setwick\\Face");
    IniFile back;
    back.read_registry(1, "Software\\Setwick\\Face");
    EXPECT_EQ(back.get<int>("General", "n"), -5);
    EXPECT_EQ(back.get<std::string>("General", "s"), "tab\there");
    EXPECT_EQ(back.get<double>("Panel", "d"), 2.5);

    std::error_code ec;
    back.read_registry(4, "Software", ec);
    EXPECT_EQ(ec, IniError_NotFound);
    EXPECT_THROW(back.write_registry(-1, "Software"), setwick::error);
}

// ---- Running out of memory: every failure is a code, nothing leaks, and
// the object keeps what it had.

TEST(Memory, FailuresBecomeOutOfMemoryWithoutLeaks) {
    // ini lives through all the rounds, so damage left by one failed call would show in a later
    // round or in the final comparison.
    IniFile ini = Read("[S]\nkeep = 1\n");
    const std::string before = ini.write_string();
    // The escape and the line of 1500 characters make reading need memory for decoding and for
    // long lines too.
    const std::string text = "[S]\nkeep = 1\n[T]\nt = \"x\\ty\"\n" + LongLine(1500);
    // A step may succeed or report OutOfMemory; any other code means that a failed allocation was
    // mistaken for something else.
    auto expectMemoryOrSuccess = [](const std::error_code &ec) {
        EXPECT_TRUE(!ec || ec == IniError_OutOfMemory) << ec.message();
    };
    ForEachFailingAllocation(
        [&] {
            std::error_code ec;
            IniFile fresh(false, ec);
            expectMemoryOrSuccess(ec);
            // The object exists exactly when no error was reported, so testing either one is
            // enough.
            EXPECT_EQ(static_cast<bool>(fresh), !ec);
            if (fresh) {
                fresh.read_string(text, ec);
                expectMemoryOrSuccess(ec);
            }
            // The work goes on after a failed step, so the later calls meet an object on which an
            // earlier change may not have happened.
            ini.put("S", "keep", std::string(300, 'k'), ec);
            expectMemoryOrSuccess(ec);
            ini.put("S", "bytes", Bytes(100, std::byte{7}), ec);
            expectMemoryOrSuccess(ec);
            (void)ini.get<Bytes>("S", "bytes", ec);
            expectMemoryOrSuccess(ec);
            (void)ini.write_string(ec);
            expectMemoryOrSuccess(ec);
            // Walking builds a string for each value and has no error_code to fill, so running out
            // of memory shows as std::bad_alloc, which is accepted here.
            try {
                for (auto [tag, value] : ini.items("S"))
                    EXPECT_FALSE(tag.empty());
            } catch (const std::bad_alloc &) {
            }
        },
        [&] {
            // Puts ini back to the single item keep = 1, whichever of the changes went through;
            // erase just returns false if bytes was never stored.
            ini.erase("S", "bytes");
            ini.put("S", "keep", 1);
        });
    EXPECT_EQ(ini.write_string(), before);
}

} // namespace
