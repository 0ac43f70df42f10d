// A walk through Test Mode that kills the program (SIGKILL) again and again at
// random moments just after an answer, as a crash or a power cut would. The
// program shows the next question first and saves the answer before it reads
// another key: so every answer followed by a key the program has taken (the
// question after that key came on the screen) must be in the score file; the
// one or two answers after those may be there or not. The file must be whole,
// and the next run must resume at the first question not answered. The end-to-end test runs a short walk, the
// benchmark a long one.
#pragma once

#include "e2e/fixture.h"
#include "e2e/harness.h"

#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

namespace e2e {

struct kill_walk_result {
    int kills = 0;
    int answers_recorded = 0;  // answers whose next question was seen, and answers the file shows after a kill
    int answers_lost = 0;      // answers recorded but missing from the file after a kill
    int torn_files = 0;        // score files not in the suite's layout after a kill
    int wrong_resumes = 0;     // runs that did not begin at the first unanswered question
    int most_temporary_files = 0;  // temporary files of cut-short writes beside the score file after a kill
    std::string first_failure;     // what went wrong first, with the screen
};

// The answer codes of a score file in the suite's layout (name, the time
// twice, the status, the reserved number, 40 codes), or "" for anything else.
inline std::string walk_score_codes(const std::string &bytes)
{
    size_t at = bytes.find('\n');
    if (at == std::string::npos || at == 0 || at > 22) return "";
    int t1 = -1, t2 = -1, status = -1, reserved = -1, used = 0;
    if (sscanf(bytes.c_str() + at + 1, "%4d\n%4d\n%d\n%2d\n%n", &t1, &t2, &status, &reserved, &used) != 4) return "";
    std::string codes = bytes.substr(at + 1 + static_cast<size_t>(used));
    if (t1 != t2 || t1 < 0 || t1 > 2100 || status != 1 || reserved != 99 || codes.size() != 40) return "";
    for (char c : codes)
        if (c != '0' && c != '1' && c != '2' && c != '3' && c != '4' && c != '9') return "";
    return codes;
}

inline std::string walk_padded(const std::string &codes) { return codes + std::string(40 - codes.size(), '0'); }

inline bool walk_question_shown(const session &s, int q)
{
    char number[16];
    snprintf(number, sizeof number, "%2d", q);
    return text_at(s, 10, 3, 10) == "QUESTION: " && text_at(s, 10, 13, 2) == number;
}

// Runs vortest (as l says, in l.directory with the shipped content) until it
// has been killed `kills` times.
inline kill_walk_result kill_walk(const launch &l, int kills, unsigned seed)
{
    kill_walk_result r;
    std::mt19937 random(seed);
    const std::string score_path = l.directory + "/ss_vor.dat";
    const std::string fresh = "Kim Park\n2100\n2100\n1\n99\n";
    write_bytes(score_path, fresh + walk_padded(""));
    std::string saved;  // the codes known to be in the file
    auto fail = [&](const session &s, const std::string &what) {
        if (r.first_failure.empty()) r.first_failure = what + "\n" + screen_dump(s);
    };
    while (r.kills < kills) {
        session s;
        if (!start_session(s, l)) {
            fail(s, "start: " + s.error);
            return r;
        }
        if (!wait_for_text(s, "Press the SPACE BAR to continue.")) {
            fail(s, "no introduction: " + s.error);
            return r;
        }
        send_text(s, " ");
        int q = static_cast<int>(saved.size()) + 1;
        if (!wait_until(s, [&](const session &t) { return walk_question_shown(t, q); }, "the question to resume at")) {
            r.wrong_resumes++;
            fail(s, "after " + std::to_string(r.kills) + " kills the run did not resume at question " +
                        std::to_string(q));
            return r;
        }
        int answers = 1 + static_cast<int>(random() % 3);
        std::string sent = saved;  // the codes in the file, then those answered since
        size_t confirmed = saved.size();  // how many of them must be in the file
        for (int i = 0; i < answers; i++, q++) {
            int choice = static_cast<int>(random() % 5);  // 0: skip (Enter on SKIP), 1-4: a letter
            if (choice == 0)
                send_key(s, VTERM_KEY_ENTER);
            else
                send_text(s, std::string(1, (q % 2 ? "abcd" : "fghj")[choice - 1]));
            sent += choice == 0 ? '9' : static_cast<char>('0' + choice);
            if (i + 1 < answers) {
                if (!wait_until(s, [&](const session &t) { return walk_question_shown(t, q + 1); }, "the next question")) {
                    fail(s, "no next question: " + s.error);
                    return r;
                }
                // the key of this answer was taken: the answer before it was saved first
                confirmed = sent.size() - 1;
            } else {
                usleep(static_cast<useconds_t>(random() % 20000));  // somewhere in or around the write
                send_signal(s, SIGKILL);
            }
        }
        stop_session(s);
        r.kills++;
        std::string codes = walk_score_codes(read_bytes(score_path));
        std::string in_file = codes.substr(0, codes.find('0'));
        if (codes.empty()) {
            r.torn_files++;
            fail(s, "a torn score file after kill " + std::to_string(r.kills));
            write_bytes(score_path, fresh + walk_padded(saved));
        } else if (in_file.size() >= confirmed && sent.compare(0, in_file.size(), in_file) == 0 &&
                   codes == walk_padded(in_file)) {
            r.answers_recorded += static_cast<int>(in_file.size() - saved.size());
            saved = in_file;
        } else {
            r.answers_lost++;
            fail(s, "after kill " + std::to_string(r.kills) + " the file holds " + codes + ", not at least " +
                        walk_padded(sent.substr(0, confirmed)) + " of " + walk_padded(sent));
            saved = in_file;
        }
        int temporary = 0;
        for (const std::string &name : file_names(l.directory))
            if (name.size() == 17 && name.compare(0, 11, "ss_vor.dat.") == 0) temporary++;
        if (temporary > r.most_temporary_files) r.most_temporary_files = temporary;
        if (saved.size() >= 36) {  // before the last question: a fresh test
            write_bytes(score_path, fresh + walk_padded(""));
            saved.clear();
        }
    }
    return r;
}

}  // namespace e2e
