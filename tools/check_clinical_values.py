#!/usr/bin/env python3
"""Checks that each clinical value has one reader: the dose of an order, a person's age and "the
same patient" are each worked out by one function, which every other place calls.

- The dose: RXO-2 to RXO-5 (GetRequested_Give_Amount_Minimum, GetRequested_Give_Amount_Maximum,
  GetRequested_Give_Units, GetRequested_Dosage_Form) are read in lib/hl7/util/UPrescriptionDose.cpp
  (ReadDose, DoseOfRXO, DoseShownOfRXO, WriteDoseToRXO); anywhere else a reader would work out
  the dose its own way.
- The age: the calendar age is TryAgeInYears (lib/util/UDateTimeUtils.cpp), whole years between
  two dates; a year length or an approximation of one elsewhere (365.25, 365.242199,
  31557600000, ApproxDaysPerYear, YearsBetween, a number of days divided by 365, ...) is an age
  that is one short on some birthdays.
- The same patient: two PIDs are compared in lib/hl7/util/HL7PatientIdentity.cpp (MatchPatients
  and the comparisons built on it); a function of its own named Same...Patient... or
  ...PatientKey... elsewhere would tell patients apart by a rule of its own.

Code is read with comments and the insides of string literals blanked. A site that reads such a
value for another purpose (the dosage form shown as the form, a unit of measure's own length, a
key that compares nothing) is listed in clinical_values_allowed.txt beside this file, one
"path | code of the line | why" a line; an entry that no longer matches a site is reported too.
Usage: check_clinical_values.py [repository root]; exit status 1 and one line per site
(path:line: what: code) when any is found.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_plain_text import blank_comments_and_strings  # noqa: E402

FOLDERS = ("lib", "projects")
SUFFIXES = (".cpp", ".h", ".hpp", ".cc")
ALLOWED = os.path.join("tools", "clinical_values_allowed.txt")

DOSE_FILE = "UPrescriptionDose.cpp"
AGE_FILE = "lib/util/UDateTimeUtils.cpp"
PATIENT_FILE = "HL7PatientIdentity.cpp"

DOSE_READ = re.compile(r"\bGetRequested_(?:Give_Amount_M(?:in|ax)imum|Give_Units|Dosage_Form)\b")
YEAR_LENGTH = re.compile(
    r"\b365\.2\d*"                                     # 365.25, 365.2425, 365.242199 days
    r"|\b3155[5-7]\d{3,}"                              # 31557600000 ms, 31556952 s
    r"|\b31536000\d*\b"                                # 365 days in seconds or ms
    r"|\b52(?:5600|5949|5960)\b|\b87(?:60|66)\b"       # minutes and hours in a year
    r"|(?:Days|Milli[Ss]econds|MSecs|Seconds|Secs|Hours|Minutes)PerYears?"
    r"|\bYearsBetween\b"
    r"|[*/]\s*365(?:\.0*)?\b(?!\.\d)")                 # days divided by (or years times) 365
# The part of a same-patient function's name the search starts from; the whole name around it
# is read back from there.
PATIENT_NAME = re.compile(r"Same\w*?Patient|PatientKey")
NAME_END = re.compile(r"\w*\s*\(")
AFTER_PARAMETERS = re.compile(r"\s*(?:(?:const|noexcept|override|final)\b\s*)*(?:->[^{;]*)?\{")
# Texts without which a file holds no site of a kind: the slow searches skip it.
DOSE_HINT = "GetRequested_"
YEAR_HINTS = ("365", "3155", "31536", "525", "876", "PerYear", "YearsBetween")


def candidate_files(root):
    """The checked sources relative to root: those git tracks or would add, else every file."""
    listed = []
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others",
                                 "--exclude-standard", "--", *FOLDERS],
                                capture_output=True, text=True, check=True).stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        pass
    if not listed:
        for folder in FOLDERS:
            for base, dirs, files in os.walk(os.path.join(root, folder)):
                dirs[:] = [d for d in dirs if not d.startswith("build")]
                listed += [os.path.relpath(os.path.join(base, f), root) for f in files]
    return sorted(name.replace(os.sep, "/") for name in set(listed) if name.endswith(SUFFIXES))


def read_allowed(root):
    """The listed sites: {(path, code): line number in the list}; and the list's own faults."""
    allowed, faults = {}, []
    path = os.path.join(root, ALLOWED)
    if not os.path.isfile(path):
        return allowed, faults
    with open(path, encoding="utf-8") as listing:
        for number, line in enumerate(listing.read().splitlines(), start=1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = [field.strip() for field in line.split(" | ")]
            if len(fields) != 3 or not all(fields):
                faults.append(f"{ALLOWED}:{number}: not \"path | code | why\": {line.strip()}")
                continue
            allowed[(fields[0], fields[1])] = number
    return allowed, faults


def line_of(code, offset):
    return code.count("\n", 0, offset) + 1


def closing_paren(code, open_paren):
    """The offset after the parenthesis that closes the one at `open_paren`, or -1."""
    depth = 0
    for index in range(open_paren, len(code)):
        if code[index] == "(":
            depth += 1
        elif code[index] == ")":
            depth -= 1
            if depth == 0:
                return index + 1
    return -1


def patient_functions(code):
    """The offsets of the names of functions defined in `code` as Same...Patient... or
    ...PatientKey... (a member's too); calls and declarations are none."""
    found = set()
    for match in PATIENT_NAME.finditer(code):
        start = match.start()
        while start > 0 and (code[start - 1].isalnum() or code[start - 1] == "_"):
            start -= 1
        if start in found:
            continue
        qualified = start
        while code.startswith("::", qualified - 2):
            qualified -= 2
            while qualified > 0 and (code[qualified - 1].isalnum() or code[qualified - 1] == "_"):
                qualified -= 1
        if qualified > 0 and code[qualified - 1] in ".>":
            continue
        rest = NAME_END.match(code, match.end())
        if not rest:
            continue
        end = closing_paren(code, rest.end() - 1)
        if end >= 0 and AFTER_PARAMETERS.match(code, end):
            found.add(start)
    return sorted(found)


def sites(relative, text):
    """(line, what) for each site in one file's text that works out a clinical value."""
    name = os.path.basename(relative)
    dose = name != DOSE_FILE and DOSE_HINT in text
    year = relative != AGE_FILE and any(hint in text for hint in YEAR_HINTS)
    patient = name != PATIENT_FILE and "Patient" in text and ("Same" in text or "Key" in text)
    if not (dose or year or patient):
        return []
    code = blank_comments_and_strings(text)
    found = []  # one entry per line and kind, however many matches the line holds
    if dose:
        for match in DOSE_READ.finditer(code):
            found.append((line_of(code, match.start()),
                          "RXO-2 to RXO-5 read outside the dose's reader (UPrescriptionDose)"))
    if year:
        for match in YEAR_LENGTH.finditer(code):
            found.append((line_of(code, match.start()),
                          "a year length, where the age is the calendar age (TryAgeInYears)"))
    if patient:
        for offset in patient_functions(code):
            found.append((line_of(code, offset),
                          "a same-patient function outside the patient rule (HL7PatientIdentity)"))
    return sorted(set(found))


def problems(root):
    """One "path:line: what: code" per site, and one line per entry that matches nothing."""
    allowed, found = read_allowed(root)
    used = set()
    for relative in candidate_files(root):
        try:
            with open(os.path.join(root, relative), encoding="utf-8") as source:
                text = source.read()
        except (UnicodeDecodeError, OSError):
            continue
        lines = text.splitlines()
        for number, what in sites(relative, text):
            key = (relative, lines[number - 1].strip())
            if key in allowed:
                used.add(key)
            else:
                found.append(f"{relative}:{number}: {what}: {lines[number - 1].strip()}")
    for key, number in sorted(allowed.items(), key=lambda item: item[1]):
        if key not in used:
            found.append(f"{ALLOWED}:{number}: matches no site: {key[0]} | {key[1]}")
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = problems(root)
    for text in found:
        print(text)
    if found:
        print("Read the dose through UPrescriptionDose (DoseOfRXO, DoseShownOfRXO, ReadDose), the "
              "age through TryAgeInYears, the same patient through HL7PatientIdentity "
              "(MatchPatients); a site that reads such a value for another purpose goes in "
              f"{ALLOWED} with the reason.")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
