/*
 * Drives arrlec, the stop on a data file that cannot be read, and checks the text it prints, the
 * exit status of the RunStop it throws and the code it leaves in the status file. SetUp puts a
 * small data file on unit 20 and a status file on unit 21, and points the global unit numbers at
 * them. Each test then calls stop() and compares what reached the screen and study.mesg.
 */
#include "kernel/arrlec.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "tests/support/sandbox.hpp"

namespace voran {
namespace {

class ReadErrorStop : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        lifit2("EN");
        // The listing on the screen: "l+e" lines come once, the lines written
        // to each unit in turn twice.
        esexe.listing_unit = eclav.screen;
        write_file("study.data", "ELEM\n\n 1 MBQ8\n 3 4 x5\nnext\n");
        IoOpenSpec data;
        data.name = "study.data";
        data.status = IoStatus::Old;
        ASSERT_EQ(io_open(20, data), IO_OK);
        esexe.data_unit = 20;
        IoOpenSpec status;
        status.name = "study.mesg";
        ASSERT_EQ(io_open(21, status), IO_OK);
        messg.unit = 21;
        // A status the stop has to replace: had arrlec written nothing, study.mesg would still
        // read " 9999" instead of " 1000". The rewind puts the next write over this record, not
        // after it.
        fwrite(21, "(I5)", 9999);
        io_rewind(21);
    }

    // Returns the exit status carried by the RunStop, or -1 when arrlec comes back without
    // stopping, which no test expects.
    int stop(std::string_view module, std::string_view option, int32_t group, int32_t flag, std::string_view label) {
        try {
            arrlec(module, option, group, flag, label, eclav.screen, esexe.listing_unit, esexe.data_unit);
        } catch (const RunStop &s) {
            // The tests read the screen and study.mesg back as files, so buffered output has to be
            // written out first.
            io_flush_all();
            return s.exit_status;
        }
        return -1;
    }
};

TEST_F(ReadErrorStop, ReadErrorInGroupPropertiesShowsTheLastThreeRecords) {
    std::string record;
    // The records read are "ELEM", an empty one, " 1 MBQ8" and " 3 4 x5". The stop shows the last
    // three, so "ELEM" is missing from the expected text, and so is "next", which was not read.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(io_read_line(20, record), IO_OK); // stopped at " 3 4 x5"
    EXPECT_EQ(stop("ELEM", "PROP", 3, 1, "IMOD,INAT"), 1);
    const std::string rule = "      " + std::string(60, '=');
    const std::string expected = "      \n      \n" + rule + "\n" + "      " + std::string(21, '=') + " Program stop " +
                                 std::string(25, '=') + "\n      \n" +
                                 "      ERROR WHILE READING THE DATAFILE\n      \n"
                                 "      MODULE : ELEM\n" // written to the listing, then to the screen
                                 "      MODULE : ELEM\n"
                                 "      READING PROPERTIES OF GROUP:       3\n"
                                 "      \n"
                                 "      UNRECOGNIZED PARAMETER(S): IMOD,INAT\n"
                                 "      \n"
                                 "      LAST LINES READ:\n"
                                 "       >>\n"
                                 "       >> 1 MBQ8\n"
                                 "       >>>> 3 4 x5\n"
                                 "       >>\n"
                                 "       >> 1 MBQ8\n"
                                 "       >>>> 3 4 x5\n" +
                                 rule + "\n      \n";
    EXPECT_EQ(screen(), expected);
    EXPECT_EQ(read_file("study.mesg"), " 1000\n");
}

TEST_F(ReadErrorStop, EndOfFileNamesTheOptionAndTheMissingRecord) {
    // Flag 0 is the end of the file, where flag 1 above is a record that could not be read.
    EXPECT_EQ(stop("LINE", "MUL", 0, 0, "NITER,TOL"), 1);
    EXPECT_NE(screen().find("      PARAMETERS OF OPTION: MUL\n"), std::string::npos) << screen();
    EXPECT_NE(screen().find("      END OF FILE WAS REACHED PREMATURELY NITER,TOL\n"), std::string::npos);
    EXPECT_EQ(screen().find("LAST LINES READ"), std::string::npos);
    EXPECT_EQ(read_file("study.mesg"), " 1000\n");
}

TEST_F(ReadErrorStop, UnknownFlagPrintsNothingButStillStops) {
    EXPECT_EQ(stop("COND", " ", 0, 7, "X"), 1);
    EXPECT_EQ(screen(), "");
    EXPECT_EQ(read_file("study.mesg"), " 1000\n");
}

} // namespace
} // namespace voran
