// Only this user's programs are served on the loopback port: the owner of each connecting socket
// comes from the kernel's socket tables.

#include "platform/net/peer_owner.h"

#include "net_test_loop.h"
#include "platform/base/error.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tuvi::net;
using testing::HasSubstr;

namespace {

// Connects to the port as the user `uid` from a child process, writes a message the player control
// would act on, and says through its exit status whether the server closed the connection at once
// (0) or kept it (1), or whether it could not become that user or connect (2).
pid_t connect_as(uid_t uid, int port)
{
    pid_t child = ::fork();
    if (child != 0)
        return child;
    if (::setgid(uid) != 0 || ::setuid(uid) != 0)
        ::_exit(2);
    int fd = connect_to_loopback(port);
    if (fd < 0)
        ::_exit(2);
    ::send(fd, "1240\r", 5, MSG_NOSIGNAL);
    char byte = 0;
    ::_exit(::recv(fd, &byte, 1, 0) <= 0 ? 0 : 1);
}

int exit_status(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Outcome {
    int connected { 0 };
    std::vector<std::string> refused;

    void attach(TcpServer& server)
    {
        server.on_client_connect = [this](ClientId) { ++connected; };
        server.on_client_refused = [this](const std::string& reason) { refused.push_back(reason); };
    }
};

}

using PeerOwnerTest = NetTest;

TEST_F(PeerOwnerTest, TheKernelNamesThisUserForOurOwnClientAndAnotherForAnotherUsers)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "becoming another user needs root; the owner seam is tested below";
    TcpServer server(m_loop);
    Outcome outcome;
    outcome.attach(server);
    server.open(0);

    pid_t stranger = connect_as(65534, server.port());
    ASSERT_TRUE(run_until([&] { return !outcome.refused.empty(); }));
    EXPECT_EQ(exit_status(stranger), 0) << "closed at once, before anything was read";
    EXPECT_EQ(outcome.connected, 0);
    EXPECT_THAT(outcome.refused[0], HasSubstr("user 65534"));

    pid_t own = connect_as(::getuid(), server.port());
    ASSERT_TRUE(run_until([&] { return outcome.connected == 1; }));
    EXPECT_EQ(outcome.refused.size(), 1u);
    ::kill(own, SIGKILL);
    exit_status(own);
}

TEST_F(PeerOwnerTest, AConnectionIsServedOnlyWhenItsOwnerIsThisUser)
{
    struct Case {
        const char* name;
        std::optional<uid_t> owner;
        bool served;
        const char* reason;
    };
    const Case cases[] = {
        { "this user", ::getuid(), true, "" },
        { "another user", ::getuid() + 4242, false, "user" },
        { "owner not listed", std::nullopt, false, "does not list" },
    };
    for (const Case& c : cases) {
        TcpServer server(m_loop);
        Outcome outcome;
        outcome.attach(server);
        server.peer_owner = [&](int) { return c.owner; };
        server.open(0);
        int fd = connect_to_loopback(server.port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(run_until([&] { return outcome.connected + outcome.refused.size() > 0; })) << c.name;
        EXPECT_EQ(outcome.connected, c.served ? 1 : 0) << c.name;
        EXPECT_EQ(server.client_count(), c.served ? 1u : 0u) << c.name;
        if (!c.served)
            EXPECT_THAT(outcome.refused.at(0), HasSubstr(c.reason)) << c.name;
        ::close(fd);
    }
}

TEST(SocketTableTest, FindsTheSocketByBothEndsInEitherTable)
{
    const std::string tcp
        = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
          "   0: 0100007F:0096 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1\n"
          "   1: 0100007F:D431 0100007F:0096 01 00000000:00000000 00:00000000 00000000 65534        0 2\n"
          "   2: 0100007F:0096 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 3\n";
    const std::string tcp6
        = "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
          "tm->when retrnsmt   uid  timeout inode\n"
          "   0: 0000000000000000FFFF00000100007F:D432 0000000000000000FFFF00000100007F:0096 01 00000000:00000000 "
          "00:00000000 00000000  1001        0 4\n";
    const uint32_t loopback = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(owner_in_socket_table(tcp, loopback, 0xD431, loopback, 0x96), 65534u);
    EXPECT_EQ(owner_in_socket_table(tcp, loopback, 0x96, loopback, 0xD431), 0u);
    EXPECT_EQ(owner_in_socket_table(tcp6, loopback, 0xD432, loopback, 0x96), 1001u);
    EXPECT_EQ(owner_in_socket_table(tcp, loopback, 0xD432, loopback, 0x96), std::nullopt);
    EXPECT_EQ(owner_in_socket_table("garbage\n0: x:y z:w 01 a b c 12\n", loopback, 1, loopback, 2), std::nullopt);
}
