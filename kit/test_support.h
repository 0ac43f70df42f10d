// What the kit's tests share: a headless display started once per test program,
// a clean screen and window table before every test, and a way to assert on a
// fatal error's screen text (it goes to standard output, which death tests do
// not see, so it is sent to standard error inside the dying child).
#pragma once

#include "data/content.h"
#include "kit/kit.h"
#include "platform/headless.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

class KitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!platform_started()) {
            headless_use(3);
            start_up_checks(PROGRAM_VORTEST, TEST_WORK_BUFFERS);
        }
    }
    void SetUp() override
    {
        for (window_slot &w : window_table) {
            free(w.save_buffer);
            w = window_slot{};
        }
        highlight_mode = 0;
        degree_pending = 0;
        headless_clear_keys();
        clear_screen();
    }
    static unsigned char ch(int row, int col) { return headless_char(row, col); }
    static unsigned char attr(int row, int col) { return headless_attribute(row, col); }
    // The characters of a screen row from col, count cells long, bytes as they are.
    static std::string cells(int row, int col, int count)
    {
        std::string s;
        for (int c = col; c < col + count; c++) s += static_cast<char>(ch(row, c));
        return s;
    }
};

// Runs statement in a child that must end with exit status 99 and print the
// fatal line for message and context.
#define EXPECT_FATAL(statement, message, context)                                                   \
    EXPECT_EXIT(                                                                                    \
        {                                                                                           \
            dup2(2, 1);                                                                             \
            statement;                                                                              \
        },                                                                                          \
        ::testing::ExitedWithCode(99), std::string("ERROR : ") + fatal_messages[message] + " " + context)
