// framewriter: what it writes is what the player control reads, and the program holds the block
// until it is interrupted.

#include "tools/framewriter/frame_writer.h"

#include "contracts/frame_block.h"

#include "platform/image/bmp.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tuvi;

extern char** environ;

namespace {

image::Bitmap gradient(int width, int height)
{
    image::Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.set_pixel(x, y, { uint8_t(x * 9), uint8_t(y * 13), uint8_t(x + y) });
    return picture;
}

std::string unique_key(const char* what) { return std::string(what) + "-" + std::to_string(getpid()); }

}

TEST(FrameWriter, ThePlayerControlReadsBackThePictureAndItsTime)
{
    std::string key = unique_key("written");
    image::Bitmap picture = gradient(13, 7); // rows of 39 bytes: no padding may creep in
    {
        tools::FrameWriter writer(key, picture, 61500);
        std::optional<contracts::FramePicture> frame = contracts::read_frame_block(key);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->time_ms, 61500u);
        EXPECT_EQ(frame->bit_count, 24);
        EXPECT_EQ(contracts::frame_bitmap(*frame), picture);
    }
    EXPECT_FALSE(contracts::read_frame_block(key)) << "the block goes with its last holder";
}

TEST(FrameWriter, TheProgramHoldsTheBlockUntilInterrupted)
{
    test::TempFolder folder;
    std::string file = (folder / "frame.bmp").string();
    image::write_bmp(file, gradient(20, 10));
    std::string key = unique_key("program");

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args { FRAMEWRITER_PROGRAM, key, file, "--time", "3000" };
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, FRAMEWRITER_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);

    // It says so once the block is written.
    char line[256] = {};
    FILE* output = fdopen(out[0], "r");
    ASSERT_TRUE(std::fgets(line, sizeof line, output));
    EXPECT_NE(std::string(line).find("holds"), std::string::npos) << line;
    std::optional<contracts::FramePicture> frame = contracts::read_frame_block(key);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->time_ms, 3000u);
    EXPECT_EQ(frame->width, 20);

    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::fclose(output);
    EXPECT_FALSE(contracts::read_frame_block(key));
}
