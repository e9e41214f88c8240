// The claim of a live site as both programs make it: the account checked
// before the lock, the lock tried again while its holder cannot be seen, the
// holder and the sessions on the databases named escaped, the lock held until
// given back.
#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <baza_data/own_text.h>
#include <baza_data/refusal.h>
#include <baza_data/server_sessions.h>
#include <baza_data/site_claim.h>
#include <general_log.h>
#include <test_db.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

using namespace baza;
using baza::test::AdminDb;
using std::chrono::milliseconds;

namespace {

constexpr const char* kPassword = "CLAIM123-SITE456-TEST789-ACCOUNT";
constexpr const char* kLock = "baza-tools.claim-test";
// A database whose name carries Cyrillic, a control character and a terminal's
// escape sequence: what a session's line may hold.
const std::string kOddDatabase = "claim_Љубов\x01\x1b[2J";
const std::string kOddShown = "claim_Љубов\\x01\\x1b[2J";
const char* const kHeld = "Another run holds this server (%1); nothing was changed";
const char* const kUnseen = "its session is not visible to this account";
const char* const kUnseenMk = "сесијата на тоа извршување не е видлива за оваа сметка";

// The phrase of the data layer in Macedonian, every other text as it stands.
std::string macedonianUnseen(const char* context, const char* source, const char*, int) {
    if (std::strcmp(context, "baza") == 0 && std::strcmp(source, kUnseen) == 0)
        return kUnseenMk;
    return source;
}

std::string lockHeldText(const std::string& who) {
    return "Another run holds this server (" + who + "); nothing was changed";
}

class SiteClaimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        admin.recreateDatabase("claim_a");
        admin.recreateDatabase("claim_b");
        admin.exec("DROP DATABASE IF EXISTS `" + kOddDatabase + "`");
        admin.exec("CREATE DATABASE `" + kOddDatabase + "`");
        admin.exec("DROP USER IF EXISTS 'claim_op'@'localhost'");
        admin.exec("CREATE USER 'claim_op'@'localhost' IDENTIFIED BY '" + std::string(kPassword) +
                   "'");
        admin.exec("GRANT ALL ON claim_a.* TO 'claim_op'@'localhost'");
    }
    void TearDown() override {
        setTranslateFunction(nullptr);
        admin.exec("DROP USER IF EXISTS 'claim_op'@'localhost'");
        admin.dropDatabase("claim_a");
        admin.dropDatabase("claim_b");
        admin.exec("DROP DATABASE IF EXISTS `" + kOddDatabase + "`");
    }

    // A connection of the programs' own kind, as root (every privilege) or as
    // claim_op (no SHOW DATABASES, no PROCESS unless granted).
    std::unique_ptr<Connection> asRoot() {
        return std::make_unique<Connection>("MyConnection1", "claim_a", SqlMode::Lenient,
                                            test::scratchSettings());
    }
    std::unique_ptr<Connection> asOperator() {
        return std::make_unique<Connection>("MyConnection1", "claim_a", SqlMode::Lenient,
                                            test::accountSettings("claim_op", kPassword));
    }

    // Another session on the odd database, holding the lock.
    std::unique_ptr<AdminDb> holderOnOddDatabase() {
        auto holder = std::make_unique<AdminDb>();
        holder->exec("USE `" + kOddDatabase + "`");
        EXPECT_EQ(holder->scalar(std::string("SELECT GET_LOCK('") + kLock + "', 0)"), Value("1"));
        admin.waitUntilIdle(std::stoull(*holder->scalar("SELECT CONNECTION_ID()")));
        return holder;
    }

    // The claim, which must be refused: the refusal.
    std::optional<Refusal> refusalOf(SiteClaim& claim) {
        try {
            claim.claim(translate("test", kHeld));
        } catch (const Refusal& refusal) {
            return refusal;
        }
        ADD_FAILURE() << "the claim was not refused";
        return std::nullopt;
    }

    // How often session `id` asked for the lock.
    size_t lockRequests(test::GeneralLog& log, unsigned long long id) {
        const auto statements = log.statementsOf(id);
        return std::count_if(statements.begin(), statements.end(), [](const std::string& s) {
            return s.find("GET_LOCK(") != std::string::npos;
        });
    }

    Value lockHolder() { return admin.scalar(std::string("SELECT IS_USED_LOCK('") + kLock + "')"); }

    AdminDb admin;
};

// A holder in sight ends the claim at the first try, named by its line with
// what cannot be shown escaped; the refusal is the caller's sentence, in the
// operator's language and in English.
TEST_F(SiteClaimTest, AHolderInSightIsNamedEscapedAfterOneTry) {
    const auto holder = holderOnOddDatabase();
    auto connection = asRoot();
    SiteClaim claim(*connection, kLock, {"claim_a"});
    test::GeneralLog log(admin);
    const auto refusal = refusalOf(claim);
    ASSERT_TRUE(refusal);
    const std::string who = "user 'root' from 'localhost', database " + kOddShown + ", Sleep";
    const std::string said = refusal->what();
    EXPECT_EQ(said.rfind("Another run holds this server (" + who + " for ", 0), 0u) << said;
    EXPECT_EQ(said.substr(said.size() - 24), " s); nothing was changed") << said;
    EXPECT_EQ(refusal->english(), refusal->what());
    EXPECT_EQ(lockRequests(log, connectionId(*connection)), 1u);
    EXPECT_FALSE(claim.held());
}

// An account that cannot see the holder's session (no PROCESS privilege) tries
// the lock three times, a pause apart, since a holder out of sight may have
// given it back in the meantime; then the refusal says the holder is unseen.
TEST_F(SiteClaimTest, AHolderOutOfSightIsTriedThreeTimesThenSaidUnseen) {
    admin.exec("GRANT SHOW DATABASES ON *.* TO 'claim_op'@'localhost'");
    const auto holder = holderOnOddDatabase();
    auto connection = asOperator();
    setTranslateFunction(macedonianUnseen);
    SiteClaim claim(*connection, kLock, {"claim_a"});
    test::GeneralLog log(admin);
    const auto start = std::chrono::steady_clock::now();
    const auto refusal = refusalOf(claim);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->what(), lockHeldText(kUnseenMk));
    EXPECT_EQ(refusal->english(), lockHeldText(kUnseen));
    EXPECT_EQ(lockRequests(log, connectionId(*connection)), size_t(SiteClaim::kLockTries));
    EXPECT_EQ(SiteClaim::kLockTries, 3);
    EXPECT_GE(took, (SiteClaim::kLockTries - 1) * SiteClaim::kLockRetryPause);
    EXPECT_FALSE(claim.held());
}

// The account comes first: one that cannot list every database is told so
// (an error, not a refusal), and the lock is never asked for.
TEST_F(SiteClaimTest, AnAccountThatCannotSeeEveryDatabaseNeverTakesTheLock) {
    auto connection = asOperator();
    SiteClaim claim(*connection, kLock, {"claim_a"});
    try {
        claim.claim(translate("test", kHeld));
        ADD_FAILURE() << "the claim was made";
    } catch (const Refusal& refusal) {
        ADD_FAILURE() << "refused instead of an error: " << refusal.what();
    } catch (const DbError& error) {
        EXPECT_NE(std::string(error.what()).find("SHOW DATABASES"), std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find("'claim_op'@'localhost'"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(lockHolder(), std::nullopt);
    EXPECT_FALSE(claim.held());
}

// A claim holds the lock until it is given back; the next claim is refused
// meanwhile and made once it is.
TEST_F(SiteClaimTest, TheLockIsHeldUntilGivenBackThenTheNextClaimIsMade) {
    auto first = asRoot();
    auto second = asRoot();
    SiteClaim firstClaim(*first, kLock, {"claim_a"});
    SiteClaim secondClaim(*second, kLock, {"claim_a"});
    ASSERT_NO_THROW(firstClaim.claim(translate("test", kHeld)));
    EXPECT_TRUE(firstClaim.held());
    EXPECT_EQ(lockHolder(), Value(std::to_string(connectionId(*first))));
    const auto refusal = refusalOf(secondClaim);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(std::string(refusal->what())
                  .rfind("Another run holds this server (user 'root' from "
                         "'localhost', database claim_a, ",
                         0),
              0u)
        << refusal->what();

    firstClaim.release();
    EXPECT_FALSE(firstClaim.held());
    EXPECT_EQ(lockHolder(), std::nullopt);
    ASSERT_NO_THROW(secondClaim.claim(translate("test", kHeld)));
    EXPECT_TRUE(secondClaim.held());
    EXPECT_EQ(lockHolder(), Value(std::to_string(connectionId(*second))));
    secondClaim.release();
}

// The sessions on the claim's databases: the claim's own connection and the
// ones the program names as its own aside, a session elsewhere left out, each
// line escaped as the holder's is.
TEST_F(SiteClaimTest, SessionsOnTheDatabasesAreListedEscapedOursAside) {
    auto connection = asRoot();
    SiteClaim claim(*connection, kLock, {"claim_a", kOddDatabase});
    AdminDb onOdd;
    onOdd.exec("USE `" + kOddDatabase + "`");
    AdminDb ours;
    ours.exec("USE claim_a");
    AdminDb elsewhere;
    elsewhere.exec("USE claim_b");
    const auto oursId = std::stoull(*ours.scalar("SELECT CONNECTION_ID()"));
    const auto onOddId = std::stoull(*onOdd.scalar("SELECT CONNECTION_ID()"));
    admin.waitUntilIdle(onOddId);

    EXPECT_TRUE(claim.seesEverySession());
    const auto sessions = claim.otherSessions({oursId});
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].id, onOddId);
    EXPECT_EQ(sessions[0].database, kOddDatabase);
    EXPECT_EQ(sessionLines(sessions).english(), "  user 'root' from 'localhost', database " +
                                                    kOddShown + ", Sleep for " +
                                                    std::to_string(sessions[0].seconds) + " s\n");
    EXPECT_EQ(claim.otherSessions().size(), 2u);

    // Without the PROCESS privilege the account sees none of them.
    admin.exec("GRANT SHOW DATABASES ON *.* TO 'claim_op'@'localhost'");
    auto op = asOperator();
    SiteClaim blind(*op, kLock, {"claim_a", kOddDatabase});
    EXPECT_FALSE(blind.seesEverySession());
    EXPECT_TRUE(blind.otherSessions().empty());
}

// A session that goes within the grace is not left; one that stays is, once
// the grace is over.
TEST_F(SiteClaimTest, TheGraceWaitsForASessionThatGoesAndNotLongerForOneThatStays) {
    auto connection = asRoot();
    SiteClaim claim(*connection, kLock, {"claim_a"});
    auto going = std::make_unique<AdminDb>();
    going->exec("USE claim_a");
    std::thread closer([&] {
        std::this_thread::sleep_for(milliseconds(200));
        going.reset();
    });
    const auto left = claim.otherSessionsAfter(std::chrono::seconds(60));
    closer.join();
    EXPECT_TRUE(left.empty()) << left.size() << " left";

    AdminDb staying;
    staying.exec("USE claim_a");
    const auto start = std::chrono::steady_clock::now();
    const auto stayed = claim.otherSessionsAfter(milliseconds(300));
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(300));
    ASSERT_EQ(stayed.size(), 1u);
    EXPECT_EQ(stayed[0].id, std::stoull(*staying.scalar("SELECT CONNECTION_ID()")));
}

} // namespace
