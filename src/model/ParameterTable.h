#pragma once

#include <QString>
#include <array>
#include <cstdint>

// One numeric input parameter of an estimation.
struct ParameterDefinition
{
    std::uint16_t ListNo = 0;
    char CodeLetter = 0;
    char CodeDigit = 0;
    std::uint16_t CodeNumber = 0;
    QString Name; // at most 38 characters
    QString Unit; // at most 10 characters
    float Value = 0;
    float Min = 0;
    float Max = 0;
    float RangeStep = 0;
    std::uint8_t EditType = 0;
    bool Defined = false;

    // The code as messages and files show it, for example "A1-05".
    QString code() const;
};

// One copy of the table: 300 slots addressed by ListNo (1..300).
class ParameterList
{
public:
    static constexpr int Capacity = 300;

    ParameterDefinition& operator[](int listNo) { return m_slots.at(std::size_t(listNo - 1)); }
    const ParameterDefinition& operator[](int listNo) const { return m_slots.at(std::size_t(listNo - 1)); }

private:
    std::array<ParameterDefinition, Capacity> m_slots{};
};

// The working copy and the untouched copy of the definitions.
struct ParameterTable
{
    ParameterList Current;
    ParameterList Defaults;
};

ParameterTable& parameterTable();

// Registers one definition in slot listNo of both copies, with Value set to
// the default. A faulty definition shows its message and ends the program.
void DefineParameter(std::uint16_t listNo, char codeLetter, char codeDigit, std::uint16_t codeNumber,
                     const QString& name, const QString& unit, float defaultValue, float min, float max,
                     float rangeStep, std::uint8_t editType);

// Defines the 20 parameters of the dryer estimation. Called once.
void BuildParameterTable();

// Decimal places for showing and saving a value with this resolution.
int DecimalsForStep(float rangeStep);
