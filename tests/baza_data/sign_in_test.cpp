// A server on loopback that asks for a clear-text sign-in plugin gets no
// password, and the refusal says what it asked for.
#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <fake_sign_in_server.h>
#include <test_db.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace baza;

namespace {

// Has to be distinctive, so that finding it in the received bytes can only mean it was sent, and
// free of characters such as # that an option file would not take literally.
constexpr const char* kPassword = "ROOT7X2-Q9WLM4T-ZP3KD8R-H6VN1CY";

struct SignInCase {
    const char* name;
    std::string greeting, switchTo;
    // Written straight after the password line, so each setting needs its own line end.
    std::string settings; // added to [client]
    std::string refusal;  // a part of the error
};

TEST(SignIn, NoPasswordReachesAServerThatAsksForItInClear) {
    // Permission in the option file is not enough: with enable-cleartext-plugin set, a switch to
    // mysql_clear_password over an unencrypted connection must still end in the refusal.
    const std::vector<SignInCase> cases = {
        {"greeting with the clear-text plugin", "mysql_clear_password", "", "",
         "asked for the sign-in plugin 'mysql_clear_password'"},
        {"switching to the clear-text plugin", "mysql_native_password", "mysql_clear_password", "",
         "asked for the sign-in plugin 'mysql_clear_password'"},
        {"switching to dialog", "mysql_native_password", "dialog", "",
         "asked for the sign-in plugin 'dialog'"},
        {"allowed by the file, but not encrypted", "mysql_native_password", "mysql_clear_password",
         "enable-cleartext-plugin\n", "asked for the sign-in plugin 'mysql_clear_password'"},
        {"allowed, ssl asked for, not yet encrypted", "mysql_clear_password", "",
         "enable-cleartext-plugin\nssl=1\n", "asked for the sign-in plugin 'mysql_clear_password'"},
        // ssl: encrypted or nothing, before any answer to the server.
        {"allowed, ssl asked for, a server without TLS", "mysql_native_password",
         "mysql_clear_password", "enable-cleartext-plugin\nssl=1\n", "SSL"},
        {"a plugin of its own", "mysql_native_password", "evil_plugin", "",
         "a sign-in plugin that the programs do not use"},
    };
    // A new server for each case keeps received() to the bytes of that case alone.
    for (const SignInCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeSignInServer server(c.greeting, c.switchTo);
        ConnectionSettings s;
        s.optionFile = test::privatePath("fake-server.cnf");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the connection reads it; opening it truncates, so no settings remain from the case
        // before.
        std::ofstream(*s.optionFile) << "[client]\nhost=127.0.0.1\nport=" << server.port()
                                     << "\nuser=root\npassword=" << kPassword << "\n"
                                     << c.settings;
        Connection connection("MyConnection1", "baza", SqlMode::Lenient, s);
        try {
            connection.connect();
            // Records the failure without leaving the test, so the checks on the server below
            // still run.
            ADD_FAILURE() << "connected";
        } catch (const DbError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
        // Without this, a client that never got as far as the server would pass the password check
        // below.
        EXPECT_TRUE(server.greeted());
        EXPECT_EQ(server.received().find(kPassword), std::string::npos)
            << "the password reached the server";
    }
}

} // namespace
