#include "persons_list.h"

#include <server_sessions.h>

#include <algorithm>
#include <chrono>

namespace personsedit {

namespace {

// Stands in when no view follows the list.
class NoObserver : public PersonsListObserver {
    void writePendingText() override {}
    void rowsAboutToChange() override {}
    void rowsChanged() override {}
    void rowAboutToBeDropped(int) override {}
    void rowDropped() override {}
    void rowValuesChanged(int) override {}
    void currentRecordMoved() override {}
};

} // namespace

const std::vector<PersonsColumn>& personsColumns() {
    static const std::vector<PersonsColumn> columns = {
        {"ime", "име", 100},      {"prezime", "презиме", 150}, {"mb", "ЕМБГ", 100},
        {"user", "корисник", 90}, {"password", "лозинка", 90}, {"status", "статус", 90},
    };
    return columns;
}

const char* const kConnectionName = "MyConnection1";
const char* const kQueryName = "MyQuery1";

const char* const kChangedElsewhereMessage = "Лицето е променето од друг корисник.";

const char* const kChangedElsewhereAdvice =
    "За да го видите она што го запиша другиот корисник, изберете „Освежи го само ова "
    "лице“ во менито на табелата; за да ја задржите неговата верзија без да ја гледате, "
    "изберете „Discard changes“. Останатите промени остануваат и „запиши“ ги запишува. "
    "„Refresh“ ги отфрла сите незапишани промени.";

std::string personName(const std::string& firstName, const std::string& surname) {
    std::string name = firstName;
    if (!name.empty() && !surname.empty())
        name += ' ';
    return name + surname;
}

std::string refusalText(const std::string& reason, const std::string& person,
                        const std::string& more) {
    std::string text = reason;
    if (!person.empty())
        text += "\n" + person;
    if (!more.empty())
        text += "\n" + more;
    return text;
}

std::string changedElsewhereText(const std::string& firstName, const std::string& surname) {
    return refusalText(kChangedElsewhereMessage, personName(firstName, surname),
                       kChangedElsewhereAdvice);
}

std::string lockWaitText(const std::vector<std::string>& sessions, bool aPersonPending) {
    std::string text = "Табелата lica ја држи друга сесија подолго од " +
                       std::to_string(kLockWaitSeconds) + " s, па записот запре.\n";
    if (sessions.empty()) {
        text += "Оваа сметка не гледа друга сесија на baza.\n";
    } else {
        text += "Сесии на baza:\n";
        for (const std::string& session : sessions)
            text += "  " + session + "\n";
    }
    return text + (aPersonPending
                       ? "Ниту една незапишана промена не е изгубена; кога сесијата ќе ја "
                         "ослободи табелата, притиснете „запиши“ повторно."
                       : "Промените се запишани, но списокот не е прочитан одново; притиснете "
                         "„запиши“ повторно.");
}

std::string uncertainText(int reason, const std::string& key) {
    using Reason = baza::UncertainWriteError::Reason;
    std::string why;
    switch (static_cast<Reason>(reason)) {
    case Reason::StillRunning:
        why = "Врската со серверот прекина додека се запишуваше ова лице, а серверот сè уште "
              "ја извршува таа наредба, па не може да се утврди дали е запишано.";
        break;
    case Reason::KeyTaken:
        why = "Врската со серверот прекина додека се запишуваше ова ново лице, а во табелата "
              "под неговиот број (" +
              key +
              ") сега стои лице со други податоци: или друг корисник го променил, или "
              "бројот го доби друго лице. Не може да се утврди кое од двете.";
        break;
    case Reason::KeyGone:
        why = "Врската со серверот прекина додека се запишуваше ова ново лице, а во табелата "
              "нема лице под неговиот број (" +
              key + "), иако тој број е веќе даден: можеби друг корисник го избришал.";
        break;
    }
    return why;
}

PersonsList::PersonsList(baza::ConnectionSettings settings)
    : connection_(kConnectionName, "baza", baza::SqlMode::Strict, std::move(settings)),
      query_(connection_, kQueryName, {"select *", "FROM lica", "where id>2"}) {
    // The operator's pending changes outlive a server restart.
    connection_.setReconnects(true);
    // A save that waits for a table another session holds ends, and says so.
    connection_.setLockWaitTimeout(kLockWaitSeconds);
    // Never overwrite what another user changed since the list was read.
    query_.setUpdateMode(baza::Query::UpdateMode::ByChangedColumns);
    // A new person carries the id it claims, so that after a lost answer the
    // next save knows whether it was written.
    query_.setClaimsNewKeys(true);
    query_.setLostSessionWait(std::chrono::seconds(kLockWaitSeconds));
}

PersonsList::~PersonsList() = default;

void PersonsList::setObserver(PersonsListObserver* observer) {
    observer_ = observer;
}

PersonsListObserver& PersonsList::observer() const {
    static NoObserver none;
    return observer_ ? *observer_ : none;
}

int PersonsList::fieldIndex(int column) const {
    return query_.fieldIndex(personsColumns().at(column).field);
}

baza::Value PersonsList::value(int row, int column) const {
    return query_.value(row, fieldIndex(column));
}

// A change that may add or remove rows: controls write their pending text
// first, the views are reset around it, also when it fails half-way.
template <class Change> void PersonsList::restructure(Change&& change) {
    observer().writePendingText();
    observer().rowsAboutToChange();
    try {
        change();
    } catch (...) {
        observer().rowsChanged();
        throw;
    }
    observer().rowsChanged();
}

void PersonsList::openAndStartNew() {
    restructure([&] {
        query_.open();
        query_.append();
    });
}

void PersonsList::newPerson() {
    restructure([&] { query_.append(); });
}

void PersonsList::deleteCurrent() {
    restructure([&] { query_.deleteRow(); });
}

void PersonsList::save() {
    restructure([&] {
        query_.rowCount(); // the closed-dataset error
        connection_.reconnectIfLost();
        try {
            query_.applyUpdates();
            query_.reread();
        } catch (const baza::DbError& error) {
            raiseSaveError(error);
        }
    });
}

std::vector<std::string> PersonsList::otherSessionsOnBaza() {
    std::vector<std::string> lines;
    try {
        for (const baza::ServerSession& session :
             baza::sessionsOnDatabases(connection_, {"baza"}))
            lines.push_back(baza::describe(session));
    } catch (const baza::DbError&) {
        // The holders cannot be named; the refusal stands without them.
    }
    return lines;
}

void PersonsList::raiseSaveError(const baza::DbError& error) {
    const bool lockWait = error.code() == baza::server_error::kLockWaitTimeout;
    const int row = query_.refusedRow();
    if (row < 0) {
        // Nobody's change refused: a lost connection, or the re-read after the
        // writes.
        if (lockWait)
            throw baza::DbError(lockWaitText(otherSessionsOnBaza(), false), error.code());
        throw;
    }
    // The refused person becomes current, so that the fields show the
    // operator's version of that person.
    query_.moveTo(row);
    std::string first, surname;
    try {
        first = value(row, 0).value_or("");
        surname = value(row, 1).value_or("");
    } catch (const baza::DbError&) {
        // A table without the name columns: the refusal without the name.
    }
    std::string person = personName(first, surname);
    if (person.empty()) {
        try {
            person = value(row, 3).value_or("");
        } catch (const baza::DbError&) {
        }
    }
    const std::string rereadAdvice =
        "Изберете „Освежи го само ова лице“ во менито на табелата за да видите што стои во "
        "табелата, или „Discard changes“ за да ја отфрлите оваа промена. Останатите промени "
        "остануваат и „запиши“ ги запишува.";
    if (dynamic_cast<const baza::RowChangedError*>(&error))
        throw baza::DbError(refusalText(kChangedElsewhereMessage, person, kChangedElsewhereAdvice));
    if (const auto* uncertain = dynamic_cast<const baza::UncertainWriteError*>(&error))
        throw baza::DbError(
            refusalText(uncertainText(static_cast<int>(uncertain->reason()), uncertain->key()),
                        person, "Промената се чува незапишана. " + rereadAdvice));
    if (lockWait) {
        // The reason, the person, then the holders and what to do.
        const std::string text = lockWaitText(otherSessionsOnBaza(), true);
        const size_t firstLine = text.find('\n');
        throw baza::DbError(
            refusalText(text.substr(0, firstLine), person, text.substr(firstLine + 1)),
            error.code());
    }
    throw baza::DbError(refusalText(error.what(), person), error.code());
}

void PersonsList::refresh() {
    baza::Value id;
    if (isOpen() && currentRow() >= 0 && state() != State::Insert)
        id = query_.field("id");
    restructure([&] {
        query_.rowCount(); // the closed-dataset error
        connection_.reconnectIfLost();
        query_.reread();
        if (!id)
            return;
        const int idIndex = query_.fieldIndex("id");
        for (int row = 0; row < query_.rowCount(); ++row)
            if (query_.value(row, idIndex) == id) {
                query_.moveTo(row);
                break;
            }
    });
}

size_t PersonsList::unsavedChanges() {
    observer().writePendingText();
    return query_.unsavedChanges();
}

bool PersonsList::currentIsRefused() const {
    return isOpen() && currentRow() >= 0 && currentRow() == query_.refusedRow();
}

void PersonsList::rereadCurrent() {
    restructure([&] {
        query_.rowCount(); // the closed-dataset error
        connection_.reconnectIfLost();
        query_.rereadCurrent();
    });
}

void PersonsList::insertRecord() {
    restructure([&] { query_.insert(); });
}

void PersonsList::editRecord() {
    observer().writePendingText();
    query_.edit();
    observer().currentRecordMoved();
}

void PersonsList::postRecord() {
    // Posting settles: an untouched new record is never kept.
    restructure([&] {
        query_.rowCount(); // the closed-dataset error
        query_.checkBrowseMode();
    });
}

void PersonsList::cancelRecord() {
    restructure([&] {
        if (state() == State::Browse && currentIsRefused())
            query_.revertCurrent();
        else
            query_.cancel();
    });
}

void PersonsList::deleteRows(std::vector<int> rows) {
    restructure([&] {
        query_.rowCount(); // the closed-dataset error
        if (state() == State::Insert && !query_.modified()) {
            const int dropped = currentRow();
            query_.cancel();
            std::erase(rows, dropped);
            for (int& row : rows)
                if (row > dropped)
                    --row;
        } else {
            query_.checkBrowseMode();
        }
        std::sort(rows.begin(), rows.end(), std::greater<>());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (int row : rows) {
            if (row < 0 || row >= query_.rowCount())
                continue;
            query_.moveTo(row);
            query_.deleteRow();
        }
    });
}

void PersonsList::moveTo(int row) {
    if (isOpen() && row == currentRow())
        return;
    observer().writePendingText();
    if (isOpen() && state() == State::Insert && !query_.modified()) {
        // The untouched new record goes; rows behind it move up by one.
        const int dropped = currentRow();
        observer().rowAboutToBeDropped(dropped);
        query_.cancel();
        observer().rowDropped();
        if (row > dropped)
            --row;
    } else if (isOpen() && state() != State::Browse) {
        const int posted = currentRow();
        query_.post();
        observer().rowValuesChanged(posted);
    }
    query_.moveTo(row);
    observer().currentRecordMoved();
}

void PersonsList::dropUntouchedNewRecord() {
    if (!isOpen())
        return;
    observer().writePendingText();
    if (state() != State::Insert || query_.modified())
        return;
    observer().rowAboutToBeDropped(currentRow());
    query_.cancel();
    observer().rowDropped();
    observer().currentRecordMoved();
}

void PersonsList::beginEdit() {
    if (isOpen() && state() != State::Browse)
        return;
    if (isOpen() && query_.rowCount() == 0) {
        restructure([&] { query_.append(); });
        return;
    }
    query_.edit();
    observer().currentRecordMoved();
}

void PersonsList::setFieldText(int row, int column, const std::string& text) {
    if (row != currentRow())
        moveTo(row);
    const int index = fieldIndex(column);
    if (query_.value(currentRow(), index).value_or(std::string()) == text)
        return;
    if (state() == State::Browse)
        query_.edit();
    query_.setValue(index, text);
    observer().rowValuesChanged(currentRow());
}

} // namespace personsedit
