#include "platform/net/socket_io.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace tuvi::net;

namespace {

struct SocketPair {
    int reader { -1 };
    int writer { -1 };
    SocketPair()
    {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
        reader = ends[0];
        writer = ends[1];
    }
    ~SocketPair()
    {
        ::close(reader);
        if (writer >= 0)
            ::close(writer);
    }
    void write_all(const std::string& bytes)
    {
        ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
};

std::string pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

}

TEST(ReadAvailable, TakesEverythingThatHasArrivedInOneCall)
{
    SocketPair pair;
    const std::string sent = pattern(150'000); // more than one recv() buffer
    pair.write_all(sent);

    Received received = read_available(pair.reader, 1 << 20);
    EXPECT_EQ(received.bytes, sent);
    EXPECT_FALSE(received.ended);

    EXPECT_TRUE(read_available(pair.reader, 1 << 20).bytes.empty());
}

TEST(ReadAvailable, StopsAtTheLimitAndLeavesTheRest)
{
    SocketPair pair;
    pair.write_all(pattern(1000));
    EXPECT_EQ(read_available(pair.reader, 300).bytes, pattern(300));
    EXPECT_EQ(read_available(pair.reader, 1000).bytes.size(), 700u);
}

TEST(ReadAvailable, PeerCloseEndsAfterTheLastBytesWithoutAnError)
{
    SocketPair pair;
    pair.write_all("403bookmark\r");
    ::close(pair.writer);
    pair.writer = -1;

    Received received = read_available(pair.reader, 1 << 20);
    EXPECT_EQ(received.bytes, "403bookmark\r");
    EXPECT_TRUE(received.ended);
    EXPECT_EQ(received.error, "");
}
