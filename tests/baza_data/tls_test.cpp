// TLS from the settings file, as the mysql client's keys give it: against the
// scratch server restarted with certificates of its own authority (made here
// with openssl), encrypted when asked, refused with another authority or a
// host name the certificate does not hold.
#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <baza_data/statement.h>
#include <scoped_environment.h>
#include <test_db.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace baza;

namespace {

std::string tlsFolder() {
    return test::privatePath("tls");
}

void run(const std::string& command) {
    const std::string quiet = "cd '" + tlsFolder() + "' && " + command + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(quiet.c_str()), 0) << command;
}

// An authority, and a certificate for 127.0.0.1 that it signed; another
// authority that signed nothing of the server's.
void makeCertificates() {
    fs::create_directories(tlsFolder());
    run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=site-ca "
        "-keyout ca-key.pem -out ca.pem");
    run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=other-ca "
        "-keyout other-key.pem -out other-ca.pem");
    run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout server-key.pem "
        "-out server.csr");
    std::ofstream(tlsFolder() + "/san.cnf") << "subjectAltName=IP:127.0.0.1\n";
    run("openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial "
        "-days 2 -extfile san.cnf -out server-cert.pem");
}

class Tls : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        makeCertificates();
        test::ScopedEnvironment tls("BAZA_SCRATCH_TLS", tlsFolder());
        test::scratchServer("stop");
        test::scratchServer("start");
    }

    // Settings over TCP to the scratch server with `extra` lines.
    static ConnectionSettings settings(const std::string& host, const std::string& extra) {
        const ConnectionSettings scratch = test::scratchSettings();
        std::ifstream in(*scratch.optionFile);
        std::string user, password;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("user=", 0) == 0)
                user = line.substr(5);
            if (line.rfind("password=", 0) == 0)
                password = line.substr(9);
        }
        ConnectionSettings s;
        s.optionFile = test::privatePath("tls-settings.cnf");
        std::ofstream(*s.optionFile)
            << "[client]\nhost=" << host << "\nport=" << test::scratchPort()
            << "\nprotocol=1\nuser=" << user << "\npassword=" << password << "\n"
            << extra;
        return s;
    }

    // The connection's cipher; nullopt when the connection was refused.
    static std::optional<std::string> cipherOf(const ConnectionSettings& s, std::string* error) {
        Connection c("MyConnection1", "mysql", SqlMode::Lenient, s);
        try {
            Statement q(c, "qryCipher",
                        {"SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS",
                         "WHERE VARIABLE_NAME='Ssl_cipher'"});
            ResultSet r;
            q.run(r);
            return r.rows.at(0).at(0).value_or("");
        } catch (const DbError& e) {
            *error = e.what();
            return std::nullopt;
        }
    }
};

TEST_F(Tls, EncryptedWhenAskedRefusedOnAnotherAuthorityOrHostName) {
    const std::string ca = "ssl-ca=" + tlsFolder() + "/ca.pem\n";
    const std::string other = "ssl-ca=" + tlsFolder() + "/other-ca.pem\n";
    struct Case {
        const char* name;
        std::string host, extra;
        bool connects;
    };
    const std::vector<Case> cases = {
        {"ssl with the site's authority", "127.0.0.1", "ssl=1\n" + ca, true},
        {"ssl as a bare switch", "127.0.0.1", "ssl\n" + ca, true},
        {"ssl-verify-server-cert with the site's authority", "127.0.0.1",
         ca + "ssl-verify-server-cert\n", true},
        {"ssl with another authority", "127.0.0.1", "ssl=1\n" + other, false},
        {"ssl-verify-server-cert with another authority", "127.0.0.1",
         other + "ssl-verify-server-cert\n", false},
        {"ssl without an authority that knows the server", "127.0.0.1", "ssl=1\n", false},
        {"ssl to a host name the certificate does not hold", "localhost", "ssl=1\n" + ca, false},
        {"ssl-verify-server-cert to a host name the certificate does not hold", "localhost",
         ca + "ssl-verify-server-cert\n", false},
        {"ssl-verify-server-cert=1 to a host name the certificate does not hold", "localhost",
         ca + "ssl-verify-server-cert=1\n", false},
        {"ssl with ssl-verify-server-cert=0", "127.0.0.1",
         "ssl=1\n" + ca + "ssl-verify-server-cert=0\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto cipher = cipherOf(settings(c.host, c.extra), &error);
        if (c.connects) {
            ASSERT_TRUE(cipher.has_value()) << error;
            EXPECT_NE(*cipher, "") << "not encrypted";
        } else {
            EXPECT_FALSE(cipher.has_value()) << "connected with cipher " << cipher.value_or("");
            EXPECT_NE(error, "");
        }
    }
}

// Without ssl the file's word is Connector/C's: a server without TLS is still
// reached, so ssl=1 is what makes encryption a must.
TEST_F(Tls, SslZeroLeavesTheChoiceToTheServer) {
    std::string error;
    EXPECT_TRUE(cipherOf(settings("127.0.0.1", "ssl=0\n"), &error).has_value()) << error;
}

} // namespace
