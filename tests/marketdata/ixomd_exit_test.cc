// A process that exits while interface objects it never released still log in: the
// exit ends normally, and the sessions' file logs keep their last lines.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "marketdata/ixomd.h"
#include "marketdata/md_api_timing.h"
#include "marketdata/md_standin.h"
#include "support/dir_text.h"

namespace {

using mdapitest::ClosedPort;
using mdapitest::InitText;
using mdapitest::RecordingSpi;
using mdapitest::SilentPort;

// Objects whose re-login threads repeat a refused login every millisecond, and whose
// sessions' threads report each attempt, while the process exits without Release:
// the exit ends normally.
TEST(IxomdExit, ObjectsLeftLoggingInDoNotCrashTheExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process
    EXPECT_EXIT(
        {
            md::ApiTiming().start_wait_ms.store(20);
            md::ApiTiming().relogin_min_ms.store(1);
            md::ApiTiming().relogin_max_ms.store(1);
            md::ApiTiming().disconnect_notice_ms.store(1);
            RecordingSpi* spi = new RecordingSpi;  // left to the exit, as the objects are
            for (int i = 0; i < 4; ++i) {
                api::CIxoMdApi* md = api::CIxoMdApi::Register(spi);
                if (md->Init(InitText(ClosedPort()).c_str()) != 0) _exit(2);
                if (md->Start() != api::IXOE_CONSVRFAIL) _exit(3);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A process that exits without Release while a multicast session's file log holds a
// line not written yet (the log writes its lines every few seconds while connected,
// and when the session ends): the line reaches the file at exit.
TEST(IxomdExit, TheMulticastFileLogsLastLinesReachTheFileAtExit) {
    // The death test's child runs this body again: it takes the parent's folder.
    const char* const kDirVar = "IXOMD_EXIT_TEST_DIR";
    std::string dir;
    if (const char* inherited = std::getenv(kDirVar)) {
        dir = inherited;
    } else {
        char made[] = "/tmp/md_exitlog_XXXXXX";
        ASSERT_NE(mkdtemp(made), nullptr);
        dir = made;
        setenv(kDirVar, made, 1);
    }
    const std::string ini = dir + "/feeds.ini";
    std::ofstream(ini) << "[log]\nlevel = msg\npath = " << dir << "/log\n"
                       << "[mcb]\nmip = 239.1.1.1\nmport = 5001\nchannels = 1\n";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            md::ApiTiming().start_wait_ms.store(20);
            const std::string text = "{ip0:127.0.0.1," + ini + "|port0:" + std::to_string(SilentPort()) +
                                     "|connect_mode:FPGAMCB|username:u|password:p}";
            api::CIxoMdApi* md = api::CIxoMdApi::Register(new RecordingSpi);
            if (md->Init(text.c_str()) != 0) _exit(2);
            if (md->Start() != api::IXOE_CONSVRFAIL) _exit(3);  // the login is not answered
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv(kDirVar);
    const std::string log = test_support::DirText(dir + "/log");
    EXPECT_NE(log.find("load " + ini + " success."), std::string::npos) << log;
    ASSERT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}

}  // namespace
