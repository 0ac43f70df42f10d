// The key decoder over the bytes terminals send: read as the terminal backend
// reads them, in pieces as they arrive, settled once the Esc delay has passed
// after the last piece.
#include "platform/key_decode.h"
#include "platform/keys.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint16_t DROPPED = 0xFFFF;  // stands in the results for a dropped sequence
constexpr uint16_t REPLY = 0xFFFE;    // and for an answer of the terminal

uint16_t F(int n) { return static_cast<uint16_t>((n <= 10 ? SCAN_F1 + n - 1 : n == 11 ? SCAN_F11 : SCAN_F12) << 8); }
uint16_t K(int scan) { return static_cast<uint16_t>(scan << 8); }
uint16_t C(unsigned char ch) { return key_code_for_character(ch); }
const uint16_t ESC = C(27), ENTER = C('\r');

// Decodes the pieces one after another as they would arrive: whatever is
// complete after a piece is taken at once; after the last piece the rest is
// settled.
std::vector<uint16_t> decode_pieces(const std::vector<key_sequence> &table, const std::vector<std::string> &pieces)
{
    std::vector<uint16_t> keys;
    std::string buffer;
    for (size_t p = 0; p <= pieces.size(); p++) {
        bool settled = p == pieces.size();
        if (!settled) buffer += pieces[p];
        while (!buffer.empty()) {
            decoded_key d = decode_key(table, reinterpret_cast<const unsigned char *>(buffer.data()), buffer.size(), settled);
            if (d.what == decoded_as::incomplete) {
                EXPECT_FALSE(settled) << "incomplete when settled";
                break;
            }
            EXPECT_GT(d.length, 0u);
            if (d.length == 0) return keys;
            keys.push_back(d.what == decoded_as::key ? d.key : d.what == decoded_as::reply ? REPLY : DROPPED);
            buffer.erase(0, d.length);
        }
    }
    return keys;
}

struct decode_case {
    const char *name;
    std::vector<std::string> pieces;
    std::vector<uint16_t> keys;
};
void PrintTo(const decode_case &c, std::ostream *os) { *os << c.name; }

class Decode : public testing::TestWithParam<decode_case> {};

TEST_P(Decode, GivesTheKeys)
{
    const decode_case &c = GetParam();
    EXPECT_EQ(decode_pieces(merge_key_sequences({}), c.pieces), c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Decode,
    testing::Values(
        // characters
        decode_case{"letters_and_digits", {"aZ7 "}, {C('a'), C('Z'), C('7'), C(' ')}},
        decode_case{"enter_as_cr_and_lf", {"\r\n"}, {ENTER, ENTER}},
        decode_case{"backspace_in_both_forms", {"\x7f\x08"}, {C(8), C(8)}},
        decode_case{"ctrl_letter", {"\x03"}, {C(3)}},
        decode_case{"utf8_character_in_the_pc_set", {"\xc3\xa9"}, {0x82}},  // é is code 130
        decode_case{"utf8_split_between_reads", {"\xc3", "\xa9"}, {0x82}},
        decode_case{"utf8_without_a_pc_glyph_is_dropped", {"\xe2\x82\xac" "a"}, {DROPPED, C('a')}},  // €
        decode_case{"stray_continuation_byte", {"\x80z"}, {DROPPED, C('z')}},
        // Esc
        decode_case{"lone_esc", {"\033"}, {ESC}},
        decode_case{"esc_then_a_letter_later", {"\033", "x"}, {ESC, C('x')}},
        decode_case{"esc_and_a_letter_together", {"\033x"}, {ESC, C('x')}},
        decode_case{"two_escs", {"\033\033"}, {ESC, ESC}},
        decode_case{"esc_before_an_arrow", {"\033\033[A"}, {ESC, K(SCAN_UP)}},
        decode_case{"esc_and_bracket_alone", {"\033["}, {ESC, C('[')}},
        // Alt with a digit: Esc and the digit together
        decode_case{"alt_1_is_f1", {"\0331"}, {F(1)}},
        decode_case{"alt_9_is_f9", {"\0339"}, {F(9)}},
        decode_case{"alt_0_is_f10", {"\0330"}, {F(10)}},
        decode_case{"esc_then_digit_in_two_reads", {"\033", "5"}, {F(5)}},
        // the common sequences
        decode_case{"arrows_csi_and_ss3", {"\033[A\033OB\033[C\033OD"},
                    {K(SCAN_UP), K(SCAN_DOWN), K(SCAN_RIGHT), K(SCAN_LEFT)}},
        decode_case{"home_end_every_encoding",
                    {"\033[H\033OH\033[1~\033[7~\033[F\033OF\033[4~\033[8~"},
                    {K(SCAN_HOME), K(SCAN_HOME), K(SCAN_HOME), K(SCAN_HOME), K(SCAN_END), K(SCAN_END), K(SCAN_END),
                     K(SCAN_END)}},
        decode_case{"page_keys_insert_delete", {"\033[5~\033[6~\033[2~\033[3~"},
                    {K(SCAN_PGUP), K(SCAN_PGDN), K(SCAN_INSERT), K(SCAN_DELETE)}},
        decode_case{"xterm_f1_to_f4", {"\033OP\033OQ\033OR\033OS"}, {F(1), F(2), F(3), F(4)}},
        decode_case{"vt220_f1_to_f4", {"\033[11~\033[12~\033[13~\033[14~"}, {F(1), F(2), F(3), F(4)}},
        decode_case{"linux_console_f1_to_f5", {"\033[[A\033[[B\033[[C\033[[D\033[[E"}, {F(1), F(2), F(3), F(4), F(5)}},
        decode_case{"f5_to_f12", {"\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~\033[23~\033[24~"},
                    {F(5), F(6), F(7), F(8), F(9), F(10), F(11), F(12)}},
        decode_case{"keypad_in_application_mode", {"\033OM\033Oq\033Oy\033Ok"}, {ENTER, C('1'), C('9'), C('+')}},
        // modifiers are read past
        decode_case{"xterm_modified_arrows", {"\033[1;5A\033[1;2D"}, {K(SCAN_UP), K(SCAN_LEFT)}},
        decode_case{"xterm_modified_f1_and_f5", {"\033[1;2P\033[15;5~"}, {F(1), F(5)}},
        decode_case{"old_xterm_ss3_modifiers", {"\033O5P\033O1;3Q"}, {F(1), F(2)}},
        decode_case{"rxvt_ctrl_shift_function_keys", {"\033[15^\033[17$\033[18@"}, {F(5), F(6), F(7)}},
        decode_case{"rxvt_shift_and_ctrl_arrows", {"\033[a\033Ob"}, {K(SCAN_UP), K(SCAN_DOWN)}},
        // Meta (parameters 9-16) and Super, as xterm and kitty send them
        decode_case{"meta_and_super_arrows", {"\033[1;9A\033[1;16B\033[1;13C"}, {K(SCAN_UP), K(SCAN_DOWN), K(SCAN_RIGHT)}},
        decode_case{"meta_and_super_function_keys", {"\033[1;9P\033[15;16~\033[6;10~\033O9Q"},
                    {F(1), F(5), K(SCAN_PGDN), F(2)}},
        // split reads
        decode_case{"f7_in_three_reads", {"\033", "[1", "8~"}, {F(7)}},
        decode_case{"ss3_in_two_reads", {"\033O", "P"}, {F(1)}},
        decode_case{"linux_console_in_two_reads", {"\033[", "[B"}, {F(2)}},
        decode_case{"two_keys_in_one_read_split_badly", {"a\033[1", "5~b"}, {C('a'), F(5), C('b')}},
        // unknown sequences are read whole and dropped, never Esc
        decode_case{"unknown_csi_dropped_whole", {"\033[99~x"}, {DROPPED, C('x')}},
        decode_case{"unknown_ss3_dropped_whole", {"\033OZq"}, {DROPPED, C('q')}},
        decode_case{"focus_report_dropped", {"\033[I\033[O"}, {DROPPED, DROPPED}},
        // the terminal's answers to the picture query, wherever they stand
        decode_case{"terminal_answer_is_no_key", {"\033[?62;4c"}, {REPLY}},
        decode_case{"answers_among_keys", {"a\033[6;18;9tb\033[?62;4cc"}, {C('a'), REPLY, C('b'), REPLY, C('c')}},
        decode_case{"an_arrow_before_an_answer", {"\033OA\033[?1;2c"}, {K(SCAN_UP), REPLY}},
        decode_case{"graphics_limit_answer", {"\033[?2;0;1000;1000S\033[?2;3;0S"}, {REPLY, REPLY}},
        decode_case{"an_answer_with_many_attributes", {"\033[?65;1;2;3;4;6;9;15;16;17;18;21;22;28;29c x"},
                    {REPLY, C(' '), C('x')}},
        decode_case{"kitty_answer_is_no_esc", {"\033_Gi=31;OK\033\\q"}, {REPLY, C('q')}},
        decode_case{"kitty_answer_in_two_reads", {"\033_Gi=31;ENOTSUPPORTED:", "no zlib\033\\"}, {REPLY}},
        decode_case{"alt_underscore_is_esc_and_underscore", {"\033_"}, {ESC, C('_')}},
        decode_case{"an_answer_cut_short_is_dropped", {"\033[?62;4"}, {DROPPED}},
        decode_case{"ctrl_page_down_is_no_answer", {"\033[6;5~"}, {K(SCAN_PGDN)}},
        decode_case{"cursor_report_is_no_f3", {"\033[12;40R"}, {DROPPED}},
        decode_case{"bracketed_paste_marks_dropped", {"\033[200~hi\033[201~"}, {DROPPED, C('h'), C('i'), DROPPED}},
        decode_case{"unfinished_sequence_dropped_when_settled", {"\033[15"}, {DROPPED}},
        decode_case{"sequence_broken_by_a_control", {"\033[1\r"}, {DROPPED, ENTER}}),
    [](const testing::TestParamInfo<decode_case> &info) { return std::string(info.param.name); });

// What the terminal description names comes first: a vt100 description's F5
// (SS3 t) is F5 there, where the common table has the keypad's 4; and the
// common sequences the description lacks still work (a terminal that calls
// itself vt100 but sends xterm's CSI 18~ for F7).
TEST(Keys, TheTerminalsDescriptionIsMergedWithTheCommonSequences)
{
    std::vector<key_sequence> vt100 = {{"\033Ot", F(5)}, {"\033Ou", F(6)}, {"\033Ov", F(7)}, {"\033OP", F(1)}};
    auto table = merge_key_sequences(vt100);
    EXPECT_EQ(decode_pieces(table, {"\033Ot\033Ov"}), (std::vector<uint16_t>{F(5), F(7)}));
    EXPECT_EQ(decode_pieces(table, {"\033[18~\033[19~\033[20~"}), (std::vector<uint16_t>{F(7), F(8), F(9)}));
    EXPECT_EQ(decode_pieces(merge_key_sequences({}), {"\033Ot"}), (std::vector<uint16_t>{C('4')}));
    // a sequence named twice is kept once, the description's meaning
    size_t f1 = 0;
    for (const key_sequence &k : table) f1 += k.bytes == "\033OP";
    EXPECT_EQ(f1, 1u);
    // single characters and a lone Esc are no sequences
    auto odd = merge_key_sequences({{"\x7f", C(8)}, {"\033", ESC}});
    for (const key_sequence &k : odd) EXPECT_GE(k.bytes.size(), 2u) << k.bytes;
    // a description's own longer sequence for a key of its own
    auto own = merge_key_sequences({{"\033[25~", F(12)}});
    EXPECT_EQ(decode_pieces(own, {"\033[25~"}), (std::vector<uint16_t>{F(12)}));
}

// Until the Esc delay has passed, Esc and the start of a sequence wait for
// more; Esc followed by a character that starts no sequence does not.
TEST(Keys, OnlyWhatMayGoOnWaits)
{
    auto table = merge_key_sequences({});
    struct wait_case {
        const char *bytes;
        bool waits;
    };
    for (const wait_case c : {wait_case{"\033", true}, wait_case{"\033[", true}, wait_case{"\033O", true},
                              wait_case{"\033[1;", true}, wait_case{"\033[[", true}, wait_case{"\xe2\x82", true},
                              wait_case{"\033x", false}, wait_case{"\0332", false}, wait_case{"a", false}}) {
        decoded_key d = decode_key(table, reinterpret_cast<const unsigned char *>(c.bytes), strlen(c.bytes), false);
        EXPECT_EQ(d.what == decoded_as::incomplete, c.waits) << c.bytes + 1;
    }
}

}  // namespace
