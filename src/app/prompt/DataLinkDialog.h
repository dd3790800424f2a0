#pragma once

#include "app/controls/CommonDialog.h"
#include "app/prompt/Prompter.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace fq {

// The bundled demo database: demo.db beside the program, else in the
// installed data folder; empty text when neither exists.
QString demoDatabasePath();

// Quotes a connection string value when it holds what would end it early.
QString connectionStringValue(const QString& value);

// The data-link dialog: a SQLite database file (first, on the demo
// database), a PostgreSQL server (through libpq), a MariaDB or MySQL server
// (through the MariaDB C connector) or an ODBC data source or driver. OK gives the built
// connection string; the caller treats a cancel as empty text.
class Job;

class DataLinkDialog : public QDialog {
    Q_OBJECT
public:
    explicit DataLinkDialog(Prompter& prompter, QWidget* parent = nullptr);

    QString connectionString() const;
    // Opens and closes a connection on the built string; says how it went.
    // Tests the connection in the background; a second click stops the test.
    void cmdTest_Click();
    bool testing() const;

    QRadioButton* optSqlite;
    QRadioButton* optPostgres;
    QRadioButton* optMariadb;
    QRadioButton* optOdbc;
    QStackedWidget* pages;
    QLineEdit* txtDatabase;
    QPushButton* cmdBrowse;
    // The PostgreSQL page; an empty field is left to libpq (PG* variables,
    // ~/.pgpass, its defaults).
    QLineEdit* txtHost;
    QLineEdit* txtPort;
    QLineEdit* txtPgDatabase;
    QLineEdit* txtPgUser;
    QLineEdit* txtPgPassword;
    // The MariaDB page; an empty field is left to the connector's defaults
    // (localhost, 3306, no database).
    QLineEdit* txtMyServer;
    QLineEdit* txtMyPort;
    QLineEdit* txtMyDatabase;
    QLineEdit* txtMyUser;
    QLineEdit* txtMyPassword;
    QRadioButton* optDsn;
    QComboBox* cboDsn;
    QRadioButton* optDriver;
    QComboBox* cboDriver;
    QLineEdit* txtAttributes;
    QLineEdit* txtUser;
    QLineEdit* txtPassword;
    QPushButton* cmdTest;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void reject() override;

private:
    QPointer<Job> testJob_;
    void browse();

    Prompter& prompter_;
    CommonDialog CommonDialog1;
};

// Shows the data-link dialog through the prompter: the connection string
// built, or empty text when it is cancelled or anything fails on the way.
QString PromptConnectionString(Prompter& prompter);

} // namespace fq
