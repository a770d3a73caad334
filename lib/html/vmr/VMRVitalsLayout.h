// The Vitals section of the clinical-history record (".9"): its eight repeatable children, the
// blood pressure a cluster of three readings. The vitals writer lays the section out by this
// table, and the renderer and the reader find its nodes by it.
#pragma once

#include "html/vmr/VMRLayout.h"

namespace halyard {

struct TVMRVitalsLayout {
  TVMRNode Section, BloodPressure, Systolic, Diastolic, PatientPosition, PulseRate, Weight, BMI,
      OxygenSaturation, Height, Temperature, RespiratoryRate;
};

// The children in the order of their sub-IDs; every measurement node but the BMI and the patient
// position carries its units in OBX-6.
inline constexpr TVMRVitalsLayout kVMRVitals = {
    VMRSectionNode("1.9", {"46680005", "Vitals", "SCT"}),
    VMRSectionNode("1.9.1.#", {"75367002", "Blood Pressure", "SCT"}),
    {"1.9.1.#.1", "NM", {"8480-6", "Systolic Pressure", "LN", "271649006", "SCT"}},
    {"1.9.1.#.2", "NM", {"8462-4", "Diastolic Pressure", "LN", "271650006", "SCT"}},
    {"1.9.1.#.3", "CE", {"8361-8", "Patient Position", "LN", "424724000", "SCT"}},
    {"1.9.2.#", "NM", {"8893-0", "Pulse rate", "LN", "78564009", "SCT"}},
    {"1.9.3.#", "NM", {"29463-7", "Weight", "LN", "27113001", "SCT"}},
    {"1.9.4.#", "NM", {"39156-5", "BMI", "LN", "60621009", "SCT"}},
    {"1.9.5.#", "NM", {"59408-5", "Oxygen Saturation", "LN", "103228002", "SCT"}},
    {"1.9.6.#", "NM", {"8302-2", "Height", "LN", "50373000", "SCT"}},
    {"1.9.7.#", "NM", {"8310-5", "Temperature", "LN", "386725007", "SCT"}},
    {"1.9.8.#", "NM", {"9279-1", "Respiratory rate", "LN", "86290005", "SCT"}},
};

}  // namespace halyard
