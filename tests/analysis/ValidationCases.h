/*
 * Supplies one data table to two data-driven Qt tests, each of which calls addValidationCases from
 * its `_data` slot. The function declares seven columns, then adds one row for each case of typing
 * into a step-2 entry field and leaving it. A test slot using these rows must QFETCH every column
 * under the same name and type. The expected value is compared as a float against the parameter
 * table, so decimal values such as 0.12 only need to match at float precision.
 */
#pragma once

#include <QString>
#include <QTest>

// What typing into an entry field and leaving it does, shared by the test of
// the plain rules and the test of the form. `typed` is what the user types,
// `shown` the field's text after leaving it and `value` what that text reads
// as; `modified` tells whether the leave-field check itself marks the project.
inline void addValidationCases()
{
    QTest::addColumn<QString>("field");
    // The test reads this as separators[0] and separators[1], so every row needs exactly two
    // characters.
    QTest::addColumn<QString>("separators"); // decimal then thousands
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("beep");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<double>("value");

    // The key filter drops the letter as it is typed, so the field ends as "12". Dropped keys make
    // no beep.
    QTest::newRow("letter swallowed") << "A101"
                                      << ".,"
                                      << "1a2"
                                      << "12" << false << false << 12.0;
    // Hours are held to 1..24, so 30 is cut to 24, with a beep.
    QTest::newRow("30 hours above max") << "A101"
                                        << ".,"
                                        << "30"
                                        << "24" << true << false << 24.0;
    // The same range raises 0 to the minimum of 1.
    QTest::newRow("0 hours below min") << "A101"
                                       << ".,"
                                       << "0"
                                       << "1" << true << false << 1.0;
    // An emptied hours field is left empty and reads as 0.
    QTest::newRow("empty hours stay empty") << "A101"
                                            << ".,"
                                            << ""
                                            << "" << false << false << 0.0;
    // A negative day count is raised to the minimum, 1.
    QTest::newRow("negative days") << "A102"
                                   << ".,"
                                   << "-5"
                                   << "1" << true << false << 1.0;
    // The cost is rounded to two decimals without a beep, because 0.123 lies inside the range.
    QTest::newRow("cost per kWh rounded") << "A104"
                                          << ".,"
                                          << "0.123"
                                          << "0.12" << false << false << 0.12;
    // Motor power has a minimum of 0.2, so 0.1 is raised to it.
    QTest::newRow("motor power below 0.2") << "A105"
                                           << ".,"
                                           << "0.1"
                                           << "0.2" << true << false << 0.2;
    // A value inside the range is only regrouped: 4000 is shown as "4,000".
    QTest::newRow("Kestrova cost grouped") << "A109"
                                           << ".,"
                                           << "4000"
                                           << "4,000" << false << false << 4000.0;
    // The cost field's maximum is 1,000,000, so the typed value is cut to it.
    QTest::newRow("Kestrova cost above max") << "A109"
                                             << ".,"
                                             << "1,500,000"
                                             << "1,000,000" << true << false << 1000000.0;
    // The handicap field is the only kind of row whose leave-field check itself marks the project.
    QTest::newRow("handicap above max") << "A115"
                                        << ".,"
                                        << "150"
                                        << "100" << true << true << 100.0;
    // The handicap is rounded to a whole number: 12.6 becomes 13.
    QTest::newRow("handicap whole number") << "A115"
                                           << ".,"
                                           << "12.6"
                                           << "13" << false << true << 13.0;
    // This row checks marking without typing: nothing typed, yet the field is filled with "0" and
    // the project is marked.
    QTest::newRow("empty handicap becomes 0") << "A115"
                                              << ".,"
                                              << ""
                                              << "0" << false << true << 0.0;
    // With the separators swapped, a comma is the decimal point, so "0,08" reads as 0.08.
    QTest::newRow("German cost per kWh") << "A104"
                                         << ",."
                                         << "0,08"
                                         << "0,08" << false << false << 0.08;
    // With the period as the thousands separator, 12345 is shown as "12.345".
    QTest::newRow("German Kestrova cost") << "A109"
                                          << ",."
                                          << "12345"
                                          << "12.345" << false << false << 12345.0;
}
