/*
 * Builds one connection string from whichever of four provider pages is showing, and lets the user
 * try that string before accepting it. The provider radio buttons choose the page, and the same
 * buttons later decide which fields are read, so fields on the other pages may stay filled without
 * any effect. Both a test and a caller that wants the result go through the same string builder,
 * which reads the widgets afresh on each call. A test runs as a job beside the dialog; the pointer
 * to that job is the one piece of state that tells a running test from none, and the test button,
 * its handler and cancelling all depend on it.
 */
#include "app/prompt/DataLinkDialog.h"

#include "data/odbc/OdbcSources.h"
#include "common/ProgramFolder.h"
#include "common/Job.h"
#include "data/connection/Connection.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace fq {

QString demoDatabasePath()
{
    // Order decides: a copy found by the first lookup hides the installed one.
    for (const QString& candidate : {GetAppFilePath("demo.db"), installedDataFolder() + "/demo.db"}) {
        // A folder that happens to be called demo.db does not count. The absolute form keeps the
        // result valid if the working directory changes later.
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

// A plain value, the empty one included, comes back unchanged. Otherwise it is wrapped in double
// quotes with inner quotes doubled: a;b becomes "a;b", and "x becomes """x". A quote in the middle
// alone, as in a"b, needs no wrapping.
QString connectionStringValue(const QString& value)
{
    // Quotes and braces at the start would be read as an opening delimiter, and blanks at either
    // end could be lost when the string is parsed, so these count as not plain too.
    const bool plain = !value.contains(';') && !value.startsWith('"') && !value.startsWith('{')
                    && !value.startsWith('\'') && !value.contains('{') && !value.contains('}')
                    && value.trimmed() == value;
    if (plain)
        return value;
    return '"' + QString(value).replace("\"", "\"\"") + '"';
}

DataLinkDialog::DataLinkDialog(Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter), CommonDialog1(prompter)
{
    setObjectName("DataLinkDialog");
    setWindowTitle("Data Link Properties");

    auto* providerBox = new QGroupBox("Connect to", this);
    optSqlite = new QRadioButton("&SQLite database file", providerBox);
    optPostgres = new QRadioButton("Post&greSQL server", providerBox);
    optMariadb = new QRadioButton("&MariaDB or MySQL server", providerBox);
    optOdbc = new QRadioButton("&ODBC data source or driver", providerBox);
    auto* providerLayout = new QVBoxLayout(providerBox);
    providerLayout->addWidget(optSqlite);
    providerLayout->addWidget(optPostgres);
    providerLayout->addWidget(optMariadb);
    providerLayout->addWidget(optOdbc);
    // Each choice shows its page: SQLite 0, PostgreSQL 1, ODBC 2, MariaDB 3.
    auto* providers = new QButtonGroup(this);
    providers->addButton(optSqlite, 0);
    providers->addButton(optPostgres, 1);
    providers->addButton(optOdbc, 2);
    providers->addButton(optMariadb, 3);

    // The stack numbers its pages in the order they are added below, and the button ids above must
    // match those numbers. ODBC is therefore added before MariaDB although its button comes last.
    pages = new QStackedWidget(this);

    auto* sqlitePage = new QWidget(pages);
    txtDatabase = new QLineEdit(demoDatabasePath(), sqlitePage);
    txtDatabase->setObjectName("txtDatabase");
    txtDatabase->setMinimumWidth(320);
    cmdBrowse = new QPushButton("&Browse...", sqlitePage);
    // Buttons in a dialog are auto-default and would take Enter over from OK while focused.
    cmdBrowse->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(txtDatabase, 1);
    fileRow->addWidget(cmdBrowse);
    auto* sqliteLayout = new QVBoxLayout(sqlitePage);
    auto* fileLabel = new QLabel("Database &file:", sqlitePage);
    fileLabel->setBuddy(txtDatabase);
    sqliteLayout->addWidget(fileLabel);
    sqliteLayout->addLayout(fileRow);
    sqliteLayout->addStretch(1);
    pages->addWidget(sqlitePage);

    auto* postgresPage = new QWidget(pages);
    txtHost = new QLineEdit(postgresPage);
    txtHost->setPlaceholderText("localhost");
    txtPort = new QLineEdit(postgresPage);
    txtPort->setPlaceholderText("5432");
    txtPgDatabase = new QLineEdit(postgresPage);
    txtPgUser = new QLineEdit(postgresPage);
    txtPgPassword = new QLineEdit(postgresPage);
    txtPgPassword->setEchoMode(QLineEdit::Password);
    txtPgPassword->setPlaceholderText("from ~/.pgpass when empty");
    auto* postgresLayout = new QFormLayout(postgresPage);
    postgresLayout->addRow("&Host:", txtHost);
    postgresLayout->addRow("Po&rt:", txtPort);
    postgresLayout->addRow("Data&base:", txtPgDatabase);
    postgresLayout->addRow("User &ID:", txtPgUser);
    postgresLayout->addRow("Pass&word:", txtPgPassword);
    pages->addWidget(postgresPage);

    auto* odbcPage = new QWidget(pages);
    // Radio buttons exclude each other within one parent, so this pair on the ODBC page does not
    // disturb the provider choice.
    optDsn = new QRadioButton("Use &data source name:", odbcPage);
    cboDsn = new QComboBox(odbcPage);
    // Editable, so that a source missing from the list can be typed.
    cboDsn->setEditable(true);
    // The shown text may carry the description, so the bare name travels as item data;
    // connectionString() needs the name alone.
    for (const OdbcDataSource& source : odbcDataSources())
        cboDsn->addItem(source.name + (source.description.isEmpty() ? "" : "  (" + source.description + ")"),
                        source.name);
    optDriver = new QRadioButton("Use d&river:", odbcPage);
    cboDriver = new QComboBox(odbcPage);
    cboDriver->addItems(odbcDrivers());
    txtAttributes = new QLineEdit(odbcPage);
    txtAttributes->setPlaceholderText("for example Server=localhost;Database=shop");
    txtUser = new QLineEdit(odbcPage);
    txtPassword = new QLineEdit(odbcPage);
    txtPassword->setEchoMode(QLineEdit::Password);
    auto* odbcLayout = new QFormLayout(odbcPage);
    odbcLayout->addRow(optDsn);
    odbcLayout->addRow(cboDsn);
    odbcLayout->addRow(optDriver);
    odbcLayout->addRow(cboDriver);
    odbcLayout->addRow("Other &attributes:", txtAttributes);
    odbcLayout->addRow("&User name:", txtUser);
    odbcLayout->addRow("&Password:", txtPassword);
    pages->addWidget(odbcPage);
    (cboDsn->count() > 0 || cboDriver->count() == 0 ? optDsn : optDriver)->setChecked(true);

    auto* mariadbPage = new QWidget(pages);
    txtMyServer = new QLineEdit(mariadbPage);
    txtMyServer->setPlaceholderText("localhost");
    txtMyPort = new QLineEdit(mariadbPage);
    txtMyPort->setPlaceholderText("3306");
    txtMyDatabase = new QLineEdit(mariadbPage);
    txtMyUser = new QLineEdit(mariadbPage);
    txtMyPassword = new QLineEdit(mariadbPage);
    txtMyPassword->setEchoMode(QLineEdit::Password);
    auto* mariadbLayout = new QFormLayout(mariadbPage);
    mariadbLayout->addRow("S&erver:", txtMyServer);
    mariadbLayout->addRow("Po&rt:", txtMyPort);
    mariadbLayout->addRow("Data&base:", txtMyDatabase);
    mariadbLayout->addRow("User &ID:", txtMyUser);
    mariadbLayout->addRow("Pass&word:", txtMyPassword);
    pages->addWidget(mariadbPage);

    cmdTest = new QPushButton("&Test Connection", this);
    cmdTest->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    cmdOK = buttons->button(QDialogButtonBox::Ok);
    cmdCancel = buttons->button(QDialogButtonBox::Cancel);
    cmdOK->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdTest);
    bottom->addStretch(1);
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(providerBox);
    layout->addWidget(pages, 1);
    layout->addLayout(bottom);

    // A change of provider fires this twice, once for the button going off and once for the one
    // going on; only the latter picks a page.
    connect(providers, &QButtonGroup::idToggled, this, [this](int page, bool on) {
        if (on)
            pages->setCurrentIndex(page);
    });
    connect(cmdBrowse, &QPushButton::clicked, this, &DataLinkDialog::browse);
    connect(cmdTest, &QPushButton::clicked, this, &DataLinkDialog::cmdTest_Click);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    optSqlite->setChecked(true);
    pages->setCurrentIndex(0);
    // Labels and patterns alternate between the bars, giving two choices here: the database
    // extensions and all files.
    CommonDialog1.Filter = "SQLite database (*.db;*.sqlite;*.sqlite3)|*.db;*.sqlite;*.sqlite3|All files|*";
    CommonDialog1.DialogTitle = "Select Database File";
}

// Reads only the page of the checked provider. Names, hosts and paths are trimmed, but passwords
// are taken as typed, since blanks may belong to them.
QString DataLinkDialog::connectionString() const
{
    if (optSqlite->isChecked())
        return "Provider=SQLite;Data Source=" + connectionStringValue(txtDatabase->text().trimmed());
    if (optPostgres->isChecked()) {
        QString s = "Provider=PostgreSQL";
        const std::pair<const char*, const QLineEdit*> fields[] = {
            {"Host", txtHost}, {"Port", txtPort}, {"Database", txtPgDatabase}, {"User ID", txtPgUser}};
        // Empty fields are left out entirely rather than written as empty values. With host db1,
        // no port and database shop, the result is Provider=PostgreSQL;Host=db1;Database=shop.
        for (const auto& [key, field] : fields) {
            if (!field->text().trimmed().isEmpty())
                s += QString(";") + key + "=" + connectionStringValue(field->text().trimmed());
        }
        if (!txtPgPassword->text().isEmpty())
            s += ";Password=" + connectionStringValue(txtPgPassword->text());
        return s;
    }
    if (optMariadb->isChecked()) {
        QString s = "Provider=MariaDB";
        const std::pair<const char*, const QLineEdit*> fields[] = {{"Server", txtMyServer},
                                                                   {"Port", txtMyPort},
                                                                   {"Database", txtMyDatabase},
                                                                   {"User ID", txtMyUser}};
        for (const auto& [key, field] : fields) {
            if (!field->text().trimmed().isEmpty())
                s += QString(";") + key + "=" + connectionStringValue(field->text().trimmed());
        }
        if (!txtMyPassword->text().isEmpty())
            s += ";Password=" + connectionStringValue(txtMyPassword->text());
        return s;
    }
    // None of the other three is checked, so this is the ODBC page.
    QString s = "Provider=MSDASQL";
    if (optDsn->isChecked()) {
        const int index = cboDsn->currentIndex();
        const QString typed = cboDsn->currentText().trimmed();
        // In an editable box the current index can stay on an item while the user types something
        // else, so the index counts only if its text still matches. Picking "shop  (Sales)" yields
        // shop from the item data; overtyping it with shop2 yields shop2.
        const QString dsn = index >= 0 && cboDsn->itemText(index) == cboDsn->currentText()
                                ? cboDsn->itemData(index).toString()
                                : typed;
        s += ";DSN=" + connectionStringValue(dsn);
    } else {
        s += ";Driver={" + cboDriver->currentText() + "}";
        // Added without quoting because it is already a list of key=value pairs; quotes would turn
        // it into a single value.
        const QString attributes = txtAttributes->text().trimmed();
        if (!attributes.isEmpty())
            s += ";" + attributes;
    }
    if (!txtUser->text().isEmpty())
        s += ";UID=" + connectionStringValue(txtUser->text());
    if (!txtPassword->text().isEmpty())
        s += ";PWD=" + connectionStringValue(txtPassword->text());
    return s;
}

void DataLinkDialog::browse()
{
    // The dialog starts from the current entry, and an empty answer leaves that entry as it was.
    CommonDialog1.FileName = txtDatabase->text();
    const QString path = OpenFileOpenDialog(CommonDialog1);
    if (!path.isEmpty())
        txtDatabase->setText(path);
}

void DataLinkDialog::cmdTest_Click()
{
    // A second click while the test runs stops it: a server that does not
    // answer must not hold the dialog.
    if (testJob_) {
        testJob_->stop();
        return;
    }
    // The string is built here, while the click is handled, and captured by value, so the job's
    // work never touches the widgets.
    auto* job = new Job([connectionString = connectionString()](Job::Control&) {
        auto connection = Connection::open(connectionString, Access::ReadOnly);
        connection->close();
    }, this);
    // Set before the job starts, so that the next click finds it and stops the test instead of
    // starting a second one.
    testJob_ = job;
    connect(job, &Job::finished, this, [this, job](Outcome outcome, const QString& error) {
        // Deferred, because the job is still emitting the signal being handled here.
        job->deleteLater();
        // The idle state is restored before any message appears, so testing() is already false
        // while the user reads the outcome.
        testJob_ = nullptr;
        cmdTest->setText("&Test Connection");
        unsetCursor();
        // A stop was asked for, by a second click or by cancelling the dialog, so there is nothing
        // to report.
        if (outcome == Outcome::Stopped)
            return;
        if (outcome == Outcome::Done)
            prompter_.message("Test connection succeeded.", MessageIcon::Information, MessageButtons::Ok,
                              windowTitle());
        else
            prompter_.message("Test connection failed: " + error, MessageIcon::Exclamation, MessageButtons::Ok,
                              windowTitle());
    });
    cmdTest->setText("&Stop Test");
    setCursor(Qt::BusyCursor);
    job->start();
}

bool DataLinkDialog::testing() const { return testJob_ != nullptr; }

// Cancel, Esc and closing the window all arrive here, so a running test is told to stop whichever
// way the dialog is dismissed.
void DataLinkDialog::reject()
{
    if (testJob_)
        testJob_->stop();
    QDialog::reject();
}

// No exception leaves this function, and the caller cannot tell a failure from a cancel.
QString PromptConnectionString(Prompter& prompter)
{
    try {
        return prompter.dataLink();
    } catch (...) {
        // Any failure on the way is a cancel: the command then ends silently.
        return {};
    }
}

} // namespace fq
