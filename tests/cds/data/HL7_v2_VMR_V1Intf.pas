unit HL7_v2_VMR_V1Intf; // Imported from GELLO package HL7_v2_VMR_V1 <stamp>

interface

uses ebOCLIntf;

type
  IHL7V2VMRClass = interface;
  IAlcoholIntake = interface;
  IAlert = interface;
  IAllergy = interface;
  IAppointment = interface;
  IObservation = interface;
  IClinicalGenomicChoice = interface;
  IEncounter = interface;
  IExerciseHistory = interface;
  IFamilyHistory = interface;
  IHistoryOfPastIllness = interface;
  IHistoryOfPresentingComplaint = interface;
  IImmunization = interface;
  IInfrastructureRoot = interface;
  IInputParameters = interface;
  ILabOrder = interface;
  IMedication = interface;
  IMedications = interface;
  IBloodPressure = interface;
  IOtherSubstanceUse = interface;
  IPatient = interface;
  IPedigreeAnalysisResults = interface;
  IPregnancyHistory = interface;
  IProblem = interface;
  IProcedure = interface;
  IProvider = interface;
  IRelative = interface;
  ISequence_Alert_ = interface;
  ISequence_Allergy_ = interface;
  ISequence_Appointment_ = interface;
  ISequence_BloodPressure_ = interface;
  ISequence_ClinicalGenomicChoice_ = interface;
  ISequence_Encounter_ = interface;
  ISequence_HistoryOfPastIllness_ = interface;
  ISequence_Immunization_ = interface;
  ISequence_LabOrder_ = interface;
  ISequence_Medication_ = interface;
  ISequence_Observation_ = interface;
  ISequence_PedigreeAnalysisResults_ = interface;
  ISequence_Problem_ = interface;
  ISequence_Procedure_ = interface;
  ISequence_Relative_ = interface;
  ISinglePatient = interface;
  ISequence_SinglePatient_ = interface;
  ISmokingHistory = interface;
  ISocialHistory = interface;
  ISubstanceUse = interface;
  IThirtyDayQuantityAndFrequency = interface;
  IVitals = interface;
  IGelloFactory = interface;
  IIncomingObservation = interface;

  IHL7V2VMRClass = interface(ebOCLIntf.IOCLAny)
  ['{GUID}']
  // properties
    function Getid: ebOCLIntf.IOCLString; stdcall;
    procedure Setid(Value: ebOCLIntf.IOCLString); stdcall;
    property id: ebOCLIntf.IOCLString read Getid write Setid;
  end;

  IAlcoholIntake = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetalcoholIntake: iso_21090_datatypesIntf.ICD; stdcall;
    function GetlastDrankAlcohol: iso_21090_datatypesIntf.ITS; stdcall;
    function GetthirtyDayQuantityAndFrequency: IThirtyDayQuantityAndFrequency; stdcall;
    function GetaverageDailyAlcoholIntake: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetmaximumDailyStandardDrinks: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetyearsAlcoholConsumed: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetalcoholAbuseOrDependence: iso_21090_datatypesIntf.IBL; stdcall;
    procedure SetalcoholIntake(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetlastDrankAlcohol(Value: iso_21090_datatypesIntf.ITS); stdcall;
    procedure SetthirtyDayQuantityAndFrequency(Value: IThirtyDayQuantityAndFrequency); stdcall;
    procedure SetaverageDailyAlcoholIntake(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetmaximumDailyStandardDrinks(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetyearsAlcoholConsumed(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetalcoholAbuseOrDependence(Value: iso_21090_datatypesIntf.IBL); stdcall;
    property alcoholIntake: iso_21090_datatypesIntf.ICD read GetalcoholIntake write SetalcoholIntake;
    property lastDrankAlcohol: iso_21090_datatypesIntf.ITS read GetlastDrankAlcohol write SetlastDrankAlcohol;
    property thirtyDayQuantityAndFrequency: IThirtyDayQuantityAndFrequency read GetthirtyDayQuantityAndFrequency write SetthirtyDayQuantityAndFrequency;
    property averageDailyAlcoholIntake: iso_21090_datatypesIntf.IPQ read GetaverageDailyAlcoholIntake write SetaverageDailyAlcoholIntake;
    property maximumDailyStandardDrinks: iso_21090_datatypesIntf.IPQ read GetmaximumDailyStandardDrinks write SetmaximumDailyStandardDrinks;
    property yearsAlcoholConsumed: iso_21090_datatypesIntf.IPQ read GetyearsAlcoholConsumed write SetyearsAlcoholConsumed;
    property alcoholAbuseOrDependence: iso_21090_datatypesIntf.IBL read GetalcoholAbuseOrDependence write SetalcoholAbuseOrDependence;
  end;

  IAlert = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetalertType: iso_21090_datatypesIntf.ICD; stdcall;
    function Getactive: iso_21090_datatypesIntf.IBL; stdcall;
    function GetspecificAlert: iso_21090_datatypesIntf.ICD; stdcall;
    function GetreportedBy: iso_21090_datatypesIntf.ICD; stdcall;
    function GetrecordedDate: iso_21090_datatypesIntf.ITS; stdcall;
    procedure SetalertType(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure Setactive(Value: iso_21090_datatypesIntf.IBL); stdcall;
    procedure SetspecificAlert(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetreportedBy(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetrecordedDate(Value: iso_21090_datatypesIntf.ITS); stdcall;
    property alertType: iso_21090_datatypesIntf.ICD read GetalertType write SetalertType;
    property active: iso_21090_datatypesIntf.IBL read Getactive write Setactive;
    property specificAlert: iso_21090_datatypesIntf.ICD read GetspecificAlert write SetspecificAlert;
    property reportedBy: iso_21090_datatypesIntf.ICD read GetreportedBy write SetreportedBy;
    property recordedDate: iso_21090_datatypesIntf.ITS read GetrecordedDate write SetrecordedDate;
  end;

  IAllergy = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetallergenType: iso_21090_datatypesIntf.ICD; stdcall;
    function GetallergenCode: iso_21090_datatypesIntf.ICD; stdcall;
    function GetallergySeverity: iso_21090_datatypesIntf.ICD; stdcall;
    function GetallergyReaction: iso_21090_datatypesIntf.ICD; stdcall;
    function GetidentificationDate: iso_21090_datatypesIntf.ITS; stdcall;
    procedure SetallergenType(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetallergenCode(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetallergySeverity(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetallergyReaction(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetidentificationDate(Value: iso_21090_datatypesIntf.ITS); stdcall;
    property allergenType: iso_21090_datatypesIntf.ICD read GetallergenType write SetallergenType;
    property allergenCode: iso_21090_datatypesIntf.ICD read GetallergenCode write SetallergenCode;
    property allergySeverity: iso_21090_datatypesIntf.ICD read GetallergySeverity write SetallergySeverity;
    property allergyReaction: iso_21090_datatypesIntf.ICD read GetallergyReaction write SetallergyReaction;
    property identificationDate: iso_21090_datatypesIntf.ITS read GetidentificationDate write SetidentificationDate;
  end;

  IAppointment = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetappointmentID: iso_21090_datatypesIntf.III; stdcall;
    function GetappointmentDate: iso_21090_datatypesIntf.ITS; stdcall;
    function GetserviceCode: iso_21090_datatypesIntf.ICD; stdcall;
    function GetappointmentDuration: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetproviderID: IProvider; stdcall;
    function GetfillerStatusCode: iso_21090_datatypesIntf.ICD; stdcall;
    procedure SetappointmentID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure SetappointmentDate(Value: iso_21090_datatypesIntf.ITS); stdcall;
    procedure SetserviceCode(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetappointmentDuration(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetproviderID(Value: IProvider); stdcall;
    procedure SetfillerStatusCode(Value: iso_21090_datatypesIntf.ICD); stdcall;
    property appointmentID: iso_21090_datatypesIntf.III read GetappointmentID write SetappointmentID;
    property appointmentDate: iso_21090_datatypesIntf.ITS read GetappointmentDate write SetappointmentDate;
    property serviceCode: iso_21090_datatypesIntf.ICD read GetserviceCode write SetserviceCode;
    property appointmentDuration: iso_21090_datatypesIntf.IPQ read GetappointmentDuration write SetappointmentDuration;
    property providerID: IProvider read GetproviderID write SetproviderID;
    property fillerStatusCode: iso_21090_datatypesIntf.ICD read GetfillerStatusCode write SetfillerStatusCode;
  end;

  IObservation = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function Getencounter: IEncounter; stdcall;
    function GetobservationCode: iso_21090_datatypesIntf.ICD; stdcall;
    function Getcomponents: ISequence_Observation_; stdcall;
    function Getidentifier: iso_21090_datatypesIntf.III; stdcall;
    function Getvalue: ebOCLIntf.IOCLAny; stdcall;
    function GetreferenceRange: iso_21090_datatypesIntf.IIVL_QTY; stdcall;
    function GetabnormalFlag: iso_21090_datatypesIntf.ICD; stdcall;
    function GetdateTime: iso_21090_datatypesIntf.ITS; stdcall;
    function GetdiagnosticServiceSectionId: iso_21090_datatypesIntf.ICD; stdcall;
    function Getparent: IObservation; stdcall;
    function GetprincipleResultInterpreter: IProvider; stdcall;
    function GetspecimenCode: iso_21090_datatypesIntf.ICD; stdcall;
    function GettemplateID: ebOCLIntf.IOCLString; stdcall;
    procedure Setencounter(Value: IEncounter); stdcall;
    procedure SetobservationCode(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure Setcomponents(Value: ISequence_Observation_); stdcall;
    procedure Setidentifier(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure Setvalue(Value: ebOCLIntf.IOCLAny); stdcall;
    procedure SetreferenceRange(Value: iso_21090_datatypesIntf.IIVL_QTY); stdcall;
    procedure SetabnormalFlag(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetdateTime(Value: iso_21090_datatypesIntf.ITS); stdcall;
    procedure SetdiagnosticServiceSectionId(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure Setparent(Value: IObservation); stdcall;
    procedure SetprincipleResultInterpreter(Value: IProvider); stdcall;
    procedure SetspecimenCode(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SettemplateID(Value: ebOCLIntf.IOCLString); stdcall;
    property encounter: IEncounter read Getencounter write Setencounter;
    property observationCode: iso_21090_datatypesIntf.ICD read GetobservationCode write SetobservationCode;
    property components: ISequence_Observation_ read Getcomponents write Setcomponents;
    property identifier: iso_21090_datatypesIntf.III read Getidentifier write Setidentifier;
    property value: ebOCLIntf.IOCLAny read Getvalue write Setvalue;
    property referenceRange: iso_21090_datatypesIntf.IIVL_QTY read GetreferenceRange write SetreferenceRange;
    property abnormalFlag: iso_21090_datatypesIntf.ICD read GetabnormalFlag write SetabnormalFlag;
    property dateTime: iso_21090_datatypesIntf.ITS read GetdateTime write SetdateTime;
    property diagnosticServiceSectionId: iso_21090_datatypesIntf.ICD read GetdiagnosticServiceSectionId write SetdiagnosticServiceSectionId;
    property parent: IObservation read Getparent write Setparent;
    property principleResultInterpreter: IProvider read GetprincipleResultInterpreter write SetprincipleResultInterpreter;
    property specimenCode: iso_21090_datatypesIntf.ICD read GetspecimenCode write SetspecimenCode;
    property templateID: ebOCLIntf.IOCLString read GettemplateID write SettemplateID;
  // methods
    function findObservationByID(ArchetypeSubID: ebOCLIntf.IOCLString): IObservation; stdcall;
  end;

  IClinicalGenomicChoice = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetclinicalObservation: iso_21090_datatypesIntf.ICD; stdcall;
    function GetnegationIndicator: iso_21090_datatypesIntf.IBL; stdcall;
    function GetcauseOfDeath: iso_21090_datatypesIntf.IBL; stdcall;
    function GetdataEstimatedAge: iso_21090_datatypesIntf.IREAL; stdcall;
    function GetgeneticLoci: iso_21090_datatypesIntf.ISequence_ST_; stdcall;
    procedure SetclinicalObservation(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetnegationIndicator(Value: iso_21090_datatypesIntf.IBL); stdcall;
    procedure SetcauseOfDeath(Value: iso_21090_datatypesIntf.IBL); stdcall;
    procedure SetdataEstimatedAge(Value: iso_21090_datatypesIntf.IREAL); stdcall;
    procedure SetgeneticLoci(Value: iso_21090_datatypesIntf.ISequence_ST_); stdcall;
    property clinicalObservation: iso_21090_datatypesIntf.ICD read GetclinicalObservation write SetclinicalObservation;
    property negationIndicator: iso_21090_datatypesIntf.IBL read GetnegationIndicator write SetnegationIndicator;
    property causeOfDeath: iso_21090_datatypesIntf.IBL read GetcauseOfDeath write SetcauseOfDeath;
    property dataEstimatedAge: iso_21090_datatypesIntf.IREAL read GetdataEstimatedAge write SetdataEstimatedAge;
    property geneticLoci: iso_21090_datatypesIntf.ISequence_ST_ read GetgeneticLoci write SetgeneticLoci;
  end;

  IEncounter = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetvisitID: iso_21090_datatypesIntf.III; stdcall;
    function GetpatientClass: iso_21090_datatypesIntf.ICD; stdcall;
    function GetadmitDate: iso_21090_datatypesIntf.ITS; stdcall;
    function GetdischargeDate: iso_21090_datatypesIntf.ITS; stdcall;
    procedure SetvisitID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure SetpatientClass(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetadmitDate(Value: iso_21090_datatypesIntf.ITS); stdcall;
    procedure SetdischargeDate(Value: iso_21090_datatypesIntf.ITS); stdcall;
    property visitID: iso_21090_datatypesIntf.III read GetvisitID write SetvisitID;
    property patientClass: iso_21090_datatypesIntf.ICD read GetpatientClass write SetpatientClass;
    property admitDate: iso_21090_datatypesIntf.ITS read GetadmitDate write SetadmitDate;
    property dischargeDate: iso_21090_datatypesIntf.ITS read GetdischargeDate write SetdischargeDate;
  end;

  IExerciseHistory = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetcurrentlyExercising: iso_21090_datatypesIntf.ICD; stdcall;
    function GetexerciseType: iso_21090_datatypesIntf.ICD; stdcall;
    function GettimeSpentExercising: iso_21090_datatypesIntf.IPQ; stdcall;
    procedure SetcurrentlyExercising(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetexerciseType(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SettimeSpentExercising(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    property currentlyExercising: iso_21090_datatypesIntf.ICD read GetcurrentlyExercising write SetcurrentlyExercising;
    property exerciseType: iso_21090_datatypesIntf.ICD read GetexerciseType write SetexerciseType;
    property timeSpentExercising: iso_21090_datatypesIntf.IPQ read GettimeSpentExercising write SettimeSpentExercising;
  end;

  IFamilyHistory = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetpatientsFamilyTreeID: iso_21090_datatypesIntf.III; stdcall;
    function GetnaturalMotherID: iso_21090_datatypesIntf.III; stdcall;
    function GetnaturalFatherID: iso_21090_datatypesIntf.III; stdcall;
    function Getrelatives: ISequence_Relative_; stdcall;
    function GetgeneticRisks: ISequence_PedigreeAnalysisResults_; stdcall;
    procedure SetpatientsFamilyTreeID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure SetnaturalMotherID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure SetnaturalFatherID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure Setrelatives(Value: ISequence_Relative_); stdcall;
    procedure SetgeneticRisks(Value: ISequence_PedigreeAnalysisResults_); stdcall;
    property patientsFamilyTreeID: iso_21090_datatypesIntf.III read GetpatientsFamilyTreeID write SetpatientsFamilyTreeID;
    property naturalMotherID: iso_21090_datatypesIntf.III read GetnaturalMotherID write SetnaturalMotherID;
    property naturalFatherID: iso_21090_datatypesIntf.III read GetnaturalFatherID write SetnaturalFatherID;
    property relatives: ISequence_Relative_ read Getrelatives write Setrelatives;
    property geneticRisks: ISequence_PedigreeAnalysisResults_ read GetgeneticRisks write SetgeneticRisks;
  end;

  IHistoryOfPastIllness = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetpastIllness: iso_21090_datatypesIntf.ICD; stdcall;
    function GettemporalContext: iso_21090_datatypesIntf.ICD; stdcall;
    function GetillnessDates: iso_21090_datatypesIntf.IIVL_TS; stdcall;
    function GetnotesOnIllness: iso_21090_datatypesIntf.IST; stdcall;
    procedure SetpastIllness(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SettemporalContext(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetillnessDates(Value: iso_21090_datatypesIntf.IIVL_TS); stdcall;
    procedure SetnotesOnIllness(Value: iso_21090_datatypesIntf.IST); stdcall;
    property pastIllness: iso_21090_datatypesIntf.ICD read GetpastIllness write SetpastIllness;
    property temporalContext: iso_21090_datatypesIntf.ICD read GettemporalContext write SettemporalContext;
    property illnessDates: iso_21090_datatypesIntf.IIVL_TS read GetillnessDates write SetillnessDates;
    property notesOnIllness: iso_21090_datatypesIntf.IST read GetnotesOnIllness write SetnotesOnIllness;
  end;

  IHistoryOfPresentingComplaint = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetchiefComplaint: iso_21090_datatypesIntf.ICD; stdcall;
    function GetdateOfOnset: iso_21090_datatypesIntf.ITS; stdcall;
    function Getnotes: iso_21090_datatypesIntf.IST; stdcall;
    procedure SetchiefComplaint(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetdateOfOnset(Value: iso_21090_datatypesIntf.ITS); stdcall;
    procedure Setnotes(Value: iso_21090_datatypesIntf.IST); stdcall;
    property chiefComplaint: iso_21090_datatypesIntf.ICD read GetchiefComplaint write SetchiefComplaint;
    property dateOfOnset: iso_21090_datatypesIntf.ITS read GetdateOfOnset write SetdateOfOnset;
    property notes: iso_21090_datatypesIntf.IST read Getnotes write Setnotes;
  end;

  IImmunization = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetvaccineType: iso_21090_datatypesIntf.ICD; stdcall;
    function GetvaccinationDate: iso_21090_datatypesIntf.ITS; stdcall;
    function Getmanufacturer: iso_21090_datatypesIntf.IST; stdcall;
    function GetlotNumber: iso_21090_datatypesIntf.IST; stdcall;
    function Getroute: iso_21090_datatypesIntf.ICD; stdcall;
    function GetsequenceNumber: iso_21090_datatypesIntf.IINT; stdcall;
    function GetvaccinatedAt: iso_21090_datatypesIntf.ICD; stdcall;
    function GetvaccineAdverseEvent: iso_21090_datatypesIntf.IBL; stdcall;
    function GetvaccineAdverseEventOutcome: iso_21090_datatypesIntf.IST; stdcall;
    procedure SetvaccineType(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetvaccinationDate(Value: iso_21090_datatypesIntf.ITS); stdcall;
    procedure Setmanufacturer(Value: iso_21090_datatypesIntf.IST); stdcall;
    procedure SetlotNumber(Value: iso_21090_datatypesIntf.IST); stdcall;
    procedure Setroute(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetsequenceNumber(Value: iso_21090_datatypesIntf.IINT); stdcall;
    procedure SetvaccinatedAt(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetvaccineAdverseEvent(Value: iso_21090_datatypesIntf.IBL); stdcall;
    procedure SetvaccineAdverseEventOutcome(Value: iso_21090_datatypesIntf.IST); stdcall;
    property vaccineType: iso_21090_datatypesIntf.ICD read GetvaccineType write SetvaccineType;
    property vaccinationDate: iso_21090_datatypesIntf.ITS read GetvaccinationDate write SetvaccinationDate;
    property manufacturer: iso_21090_datatypesIntf.IST read Getmanufacturer write Setmanufacturer;
    property lotNumber: iso_21090_datatypesIntf.IST read GetlotNumber write SetlotNumber;
    property route: iso_21090_datatypesIntf.ICD read Getroute write Setroute;
    property sequenceNumber: iso_21090_datatypesIntf.IINT read GetsequenceNumber write SetsequenceNumber;
    property vaccinatedAt: iso_21090_datatypesIntf.ICD read GetvaccinatedAt write SetvaccinatedAt;
    property vaccineAdverseEvent: iso_21090_datatypesIntf.IBL read GetvaccineAdverseEvent write SetvaccineAdverseEvent;
    property vaccineAdverseEventOutcome: iso_21090_datatypesIntf.IST read GetvaccineAdverseEventOutcome write SetvaccineAdverseEventOutcome;
  end;

  IInfrastructureRoot = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetsinglePatient: ISinglePatient; stdcall;
    procedure SetsinglePatient(Value: ISinglePatient); stdcall;
    property singlePatient: ISinglePatient read GetsinglePatient write SetsinglePatient;
  end;

  IInputParameters = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetgeneticAlgorithmUsed: iso_21090_datatypesIntf.ICD; stdcall;
    function Getsensitivity: iso_21090_datatypesIntf.IPQ; stdcall;
    procedure SetgeneticAlgorithmUsed(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure Setsensitivity(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    property geneticAlgorithmUsed: iso_21090_datatypesIntf.ICD read GetgeneticAlgorithmUsed write SetgeneticAlgorithmUsed;
    property sensitivity: iso_21090_datatypesIntf.IPQ read Getsensitivity write Setsensitivity;
  end;

  ILabOrder = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetorderCode: iso_21090_datatypesIntf.ICD; stdcall;
    function GetfillerOrderID: iso_21090_datatypesIntf.III; stdcall;
    function GetplacerOrderID: iso_21090_datatypesIntf.III; stdcall;
    function GetorderGroupID: iso_21090_datatypesIntf.III; stdcall;
    function GetorderedBy: IProvider; stdcall;
    function GetorderedDate: iso_21090_datatypesIntf.ITS; stdcall;
    function GeteffectiveDate: iso_21090_datatypesIntf.ITS; stdcall;
    procedure SetorderCode(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetfillerOrderID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure SetplacerOrderID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure SetorderGroupID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure SetorderedBy(Value: IProvider); stdcall;
    procedure SetorderedDate(Value: iso_21090_datatypesIntf.ITS); stdcall;
    procedure SeteffectiveDate(Value: iso_21090_datatypesIntf.ITS); stdcall;
    property orderCode: iso_21090_datatypesIntf.ICD read GetorderCode write SetorderCode;
    property fillerOrderID: iso_21090_datatypesIntf.III read GetfillerOrderID write SetfillerOrderID;
    property placerOrderID: iso_21090_datatypesIntf.III read GetplacerOrderID write SetplacerOrderID;
    property orderGroupID: iso_21090_datatypesIntf.III read GetorderGroupID write SetorderGroupID;
    property orderedBy: IProvider read GetorderedBy write SetorderedBy;
    property orderedDate: iso_21090_datatypesIntf.ITS read GetorderedDate write SetorderedDate;
    property effectiveDate: iso_21090_datatypesIntf.ITS read GeteffectiveDate write SeteffectiveDate;
  end;

  IMedication = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetmedicationCode: iso_21090_datatypesIntf.ICD; stdcall;
    function GetmedicationForm: iso_21090_datatypesIntf.ICD; stdcall;
    function GetmedicationStrength: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetmedicationRoute: iso_21090_datatypesIntf.ICD; stdcall;
    function GetdosingSig: iso_21090_datatypesIntf.ICD; stdcall;
    function GetrequestedGiveRate: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetmedicationStartDate: iso_21090_datatypesIntf.ITS; stdcall;
    function GetmedicationStopdate: iso_21090_datatypesIntf.ITS; stdcall;
    function GettotalDailyDose: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetreasonForCessation: iso_21090_datatypesIntf.ICD; stdcall;
    function Getindication: iso_21090_datatypesIntf.ICD; stdcall;
    function GetreplacedBy: iso_21090_datatypesIntf.ICD; stdcall;
    procedure SetmedicationCode(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetmedicationForm(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetmedicationStrength(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetmedicationRoute(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetdosingSig(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetrequestedGiveRate(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetmedicationStartDate(Value: iso_21090_datatypesIntf.ITS); stdcall;
    procedure SetmedicationStopdate(Value: iso_21090_datatypesIntf.ITS); stdcall;
    procedure SettotalDailyDose(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetreasonForCessation(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure Setindication(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetreplacedBy(Value: iso_21090_datatypesIntf.ICD); stdcall;
    property medicationCode: iso_21090_datatypesIntf.ICD read GetmedicationCode write SetmedicationCode;
    property medicationForm: iso_21090_datatypesIntf.ICD read GetmedicationForm write SetmedicationForm;
    property medicationStrength: iso_21090_datatypesIntf.IPQ read GetmedicationStrength write SetmedicationStrength;
    property medicationRoute: iso_21090_datatypesIntf.ICD read GetmedicationRoute write SetmedicationRoute;
    property dosingSig: iso_21090_datatypesIntf.ICD read GetdosingSig write SetdosingSig;
    property requestedGiveRate: iso_21090_datatypesIntf.IPQ read GetrequestedGiveRate write SetrequestedGiveRate;
    property medicationStartDate: iso_21090_datatypesIntf.ITS read GetmedicationStartDate write SetmedicationStartDate;
    property medicationStopdate: iso_21090_datatypesIntf.ITS read GetmedicationStopdate write SetmedicationStopdate;
    property totalDailyDose: iso_21090_datatypesIntf.IPQ read GettotalDailyDose write SettotalDailyDose;
    property reasonForCessation: iso_21090_datatypesIntf.ICD read GetreasonForCessation write SetreasonForCessation;
    property indication: iso_21090_datatypesIntf.ICD read Getindication write Setindication;
    property replacedBy: iso_21090_datatypesIntf.ICD read GetreplacedBy write SetreplacedBy;
  end;

  IMedications = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetcurrentMedications: ISequence_Medication_; stdcall;
    function GetmedicationHistory: ISequence_Medication_; stdcall;
    function GetmedicationOrders: ISequence_Medication_; stdcall;
    procedure SetcurrentMedications(Value: ISequence_Medication_); stdcall;
    procedure SetmedicationHistory(Value: ISequence_Medication_); stdcall;
    procedure SetmedicationOrders(Value: ISequence_Medication_); stdcall;
    property currentMedications: ISequence_Medication_ read GetcurrentMedications write SetcurrentMedications;
    property medicationHistory: ISequence_Medication_ read GetmedicationHistory write SetmedicationHistory;
    property medicationOrders: ISequence_Medication_ read GetmedicationOrders write SetmedicationOrders;
  end;

  IBloodPressure = interface(IObservation)
  ['{GUID}']
  // properties
    function GetsystolicBloodPressure: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetdiastolicBloodPressure: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetpatientPosition: iso_21090_datatypesIntf.ICD; stdcall;
    procedure SetsystolicBloodPressure(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetdiastolicBloodPressure(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetpatientPosition(Value: iso_21090_datatypesIntf.ICD); stdcall;
    property systolicBloodPressure: iso_21090_datatypesIntf.IPQ read GetsystolicBloodPressure write SetsystolicBloodPressure;
    property diastolicBloodPressure: iso_21090_datatypesIntf.IPQ read GetdiastolicBloodPressure write SetdiastolicBloodPressure;
    property patientPosition: iso_21090_datatypesIntf.ICD read GetpatientPosition write SetpatientPosition;
  end;

  IOtherSubstanceUse = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetdrugMisuseDetails: iso_21090_datatypesIntf.ISequence_CD_; stdcall;
    procedure SetdrugMisuseDetails(Value: iso_21090_datatypesIntf.ISequence_CD_); stdcall;
    property drugMisuseDetails: iso_21090_datatypesIntf.ISequence_CD_ read GetdrugMisuseDetails write SetdrugMisuseDetails;
  end;

  IPatient = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetpatientID: iso_21090_datatypesIntf.III; stdcall;
    function GetpatientName: iso_21090_datatypesIntf.IEN; stdcall;
    function Getdob: iso_21090_datatypesIntf.ITS; stdcall;
    function Getgender: iso_21090_datatypesIntf.ICD; stdcall;
    function Getlanguage: iso_21090_datatypesIntf.ICD; stdcall;
    function Getrace: iso_21090_datatypesIntf.ICD; stdcall;
    function Getmedicare: iso_21090_datatypesIntf.IST; stdcall;
    function Getssn: iso_21090_datatypesIntf.IST; stdcall;
    function Getaddress: iso_21090_datatypesIntf.IAD; stdcall;
    procedure SetpatientID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure SetpatientName(Value: iso_21090_datatypesIntf.IEN); stdcall;
    procedure Setdob(Value: iso_21090_datatypesIntf.ITS); stdcall;
    procedure Setgender(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure Setlanguage(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure Setrace(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure Setmedicare(Value: iso_21090_datatypesIntf.IST); stdcall;
    procedure Setssn(Value: iso_21090_datatypesIntf.IST); stdcall;
    procedure Setaddress(Value: iso_21090_datatypesIntf.IAD); stdcall;
    property patientID: iso_21090_datatypesIntf.III read GetpatientID write SetpatientID;
    property patientName: iso_21090_datatypesIntf.IEN read GetpatientName write SetpatientName;
    property dob: iso_21090_datatypesIntf.ITS read Getdob write Setdob;
    property gender: iso_21090_datatypesIntf.ICD read Getgender write Setgender;
    property language: iso_21090_datatypesIntf.ICD read Getlanguage write Setlanguage;
    property race: iso_21090_datatypesIntf.ICD read Getrace write Setrace;
    property medicare: iso_21090_datatypesIntf.IST read Getmedicare write Setmedicare;
    property ssn: iso_21090_datatypesIntf.IST read Getssn write Setssn;
    property address: iso_21090_datatypesIntf.IAD read Getaddress write Setaddress;
  end;

  IPedigreeAnalysisResults = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetgeneticDiseaseAssessed: iso_21090_datatypesIntf.ICD; stdcall;
    function GetprobabilityOfDisease: iso_21090_datatypesIntf.ISequence_PQ_; stdcall;
    function GetinputParameters: IInputParameters; stdcall;
    procedure SetgeneticDiseaseAssessed(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetprobabilityOfDisease(Value: iso_21090_datatypesIntf.ISequence_PQ_); stdcall;
    procedure SetinputParameters(Value: IInputParameters); stdcall;
    property geneticDiseaseAssessed: iso_21090_datatypesIntf.ICD read GetgeneticDiseaseAssessed write SetgeneticDiseaseAssessed;
    property probabilityOfDisease: iso_21090_datatypesIntf.ISequence_PQ_ read GetprobabilityOfDisease write SetprobabilityOfDisease;
    property inputParameters: IInputParameters read GetinputParameters write SetinputParameters;
  end;

  IPregnancyHistory = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function Getgravida: iso_21090_datatypesIntf.IINT; stdcall;
    function Getparity: iso_21090_datatypesIntf.IINT; stdcall;
    function Getmiscarriages: iso_21090_datatypesIntf.IINT; stdcall;
    function Getterminations: iso_21090_datatypesIntf.IINT; stdcall;
    procedure Setgravida(Value: iso_21090_datatypesIntf.IINT); stdcall;
    procedure Setparity(Value: iso_21090_datatypesIntf.IINT); stdcall;
    procedure Setmiscarriages(Value: iso_21090_datatypesIntf.IINT); stdcall;
    procedure Setterminations(Value: iso_21090_datatypesIntf.IINT); stdcall;
    property gravida: iso_21090_datatypesIntf.IINT read Getgravida write Setgravida;
    property parity: iso_21090_datatypesIntf.IINT read Getparity write Setparity;
    property miscarriages: iso_21090_datatypesIntf.IINT read Getmiscarriages write Setmiscarriages;
    property terminations: iso_21090_datatypesIntf.IINT read Getterminations write Setterminations;
  end;

  IProblem = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetsubjectRelationshipContext: iso_21090_datatypesIntf.ICD; stdcall;
    function GettemporalContext: iso_21090_datatypesIntf.ICD; stdcall;
    function GetfindingContext: iso_21090_datatypesIntf.ICD; stdcall;
    function GetactiveProblemCode: iso_21090_datatypesIntf.ICD; stdcall;
    function GeteffectiveDate: iso_21090_datatypesIntf.IIVL_TS; stdcall;
    function GetproblemListPriority: iso_21090_datatypesIntf.IREAL; stdcall;
    function GetproblemClassification: iso_21090_datatypesIntf.ICD; stdcall;
    function GetproblemManagementDiscipline: iso_21090_datatypesIntf.ICD; stdcall;
    procedure SetsubjectRelationshipContext(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SettemporalContext(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetfindingContext(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetactiveProblemCode(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SeteffectiveDate(Value: iso_21090_datatypesIntf.IIVL_TS); stdcall;
    procedure SetproblemListPriority(Value: iso_21090_datatypesIntf.IREAL); stdcall;
    procedure SetproblemClassification(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetproblemManagementDiscipline(Value: iso_21090_datatypesIntf.ICD); stdcall;
    property subjectRelationshipContext: iso_21090_datatypesIntf.ICD read GetsubjectRelationshipContext write SetsubjectRelationshipContext;
    property temporalContext: iso_21090_datatypesIntf.ICD read GettemporalContext write SettemporalContext;
    property findingContext: iso_21090_datatypesIntf.ICD read GetfindingContext write SetfindingContext;
    property activeProblemCode: iso_21090_datatypesIntf.ICD read GetactiveProblemCode write SetactiveProblemCode;
    property effectiveDate: iso_21090_datatypesIntf.IIVL_TS read GeteffectiveDate write SeteffectiveDate;
    property problemListPriority: iso_21090_datatypesIntf.IREAL read GetproblemListPriority write SetproblemListPriority;
    property problemClassification: iso_21090_datatypesIntf.ICD read GetproblemClassification write SetproblemClassification;
    property problemManagementDiscipline: iso_21090_datatypesIntf.ICD read GetproblemManagementDiscipline write SetproblemManagementDiscipline;
  end;

  IProcedure = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetprocedurePerformed: iso_21090_datatypesIntf.ICD; stdcall;
    function GetprocedureDate: iso_21090_datatypesIntf.ITS; stdcall;
    function GetnotesOnProcedure: iso_21090_datatypesIntf.IST; stdcall;
    procedure SetprocedurePerformed(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetprocedureDate(Value: iso_21090_datatypesIntf.ITS); stdcall;
    procedure SetnotesOnProcedure(Value: iso_21090_datatypesIntf.IST); stdcall;
    property procedurePerformed: iso_21090_datatypesIntf.ICD read GetprocedurePerformed write SetprocedurePerformed;
    property procedureDate: iso_21090_datatypesIntf.ITS read GetprocedureDate write SetprocedureDate;
    property notesOnProcedure: iso_21090_datatypesIntf.IST read GetnotesOnProcedure write SetnotesOnProcedure;
  end;

  IProvider = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetproviderName: iso_21090_datatypesIntf.IEN; stdcall;
    function GetproviderID: iso_21090_datatypesIntf.III; stdcall;
    function GetproviderSpeciality: iso_21090_datatypesIntf.ICD; stdcall;
    procedure SetproviderName(Value: iso_21090_datatypesIntf.IEN); stdcall;
    procedure SetproviderID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure SetproviderSpeciality(Value: iso_21090_datatypesIntf.ICD); stdcall;
    property providerName: iso_21090_datatypesIntf.IEN read GetproviderName write SetproviderName;
    property providerID: iso_21090_datatypesIntf.III read GetproviderID write SetproviderID;
    property providerSpeciality: iso_21090_datatypesIntf.ICD read GetproviderSpeciality write SetproviderSpeciality;
  end;

  IRelative = interface(IHL7V2VMRClass)
  ['{GUID}']
  // properties
    function GetrelativeName: iso_21090_datatypesIntf.IST; stdcall;
    function Getrelationship: iso_21090_datatypesIntf.ICD; stdcall;
    function GetrelativeID: iso_21090_datatypesIntf.III; stdcall;
    function GetnaturalFatherID: iso_21090_datatypesIntf.III; stdcall;
    function GetnaturalMotherID: iso_21090_datatypesIntf.III; stdcall;
    function GetdeceasedEstimatedAge: iso_21090_datatypesIntf.IREAL; stdcall;
    function GetlivingEstimatedAge: iso_21090_datatypesIntf.IREAL; stdcall;
    function GetclinicalGenomicChoices: ISequence_ClinicalGenomicChoice_; stdcall;
    procedure SetrelativeName(Value: iso_21090_datatypesIntf.IST); stdcall;
    procedure Setrelationship(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetrelativeID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure SetnaturalFatherID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure SetnaturalMotherID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure SetdeceasedEstimatedAge(Value: iso_21090_datatypesIntf.IREAL); stdcall;
    procedure SetlivingEstimatedAge(Value: iso_21090_datatypesIntf.IREAL); stdcall;
    procedure SetclinicalGenomicChoices(Value: ISequence_ClinicalGenomicChoice_); stdcall;
    property relativeName: iso_21090_datatypesIntf.IST read GetrelativeName write SetrelativeName;
    property relationship: iso_21090_datatypesIntf.ICD read Getrelationship write Setrelationship;
    property relativeID: iso_21090_datatypesIntf.III read GetrelativeID write SetrelativeID;
    property naturalFatherID: iso_21090_datatypesIntf.III read GetnaturalFatherID write SetnaturalFatherID;
    property naturalMotherID: iso_21090_datatypesIntf.III read GetnaturalMotherID write SetnaturalMotherID;
    property deceasedEstimatedAge: iso_21090_datatypesIntf.IREAL read GetdeceasedEstimatedAge write SetdeceasedEstimatedAge;
    property livingEstimatedAge: iso_21090_datatypesIntf.IREAL read GetlivingEstimatedAge write SetlivingEstimatedAge;
    property clinicalGenomicChoices: ISequence_ClinicalGenomicChoice_ read GetclinicalGenomicChoices write SetclinicalGenomicChoices;
  end;

  ISequence_Alert_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): IAlert; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IAlert); overload; stdcall;
    property Items[Index: Integer]: IAlert read GetItems write SetItems; default;
  end;

  ISequence_Allergy_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): IAllergy; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IAllergy); overload; stdcall;
    property Items[Index: Integer]: IAllergy read GetItems write SetItems; default;
  end;

  ISequence_Appointment_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): IAppointment; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IAppointment); overload; stdcall;
    property Items[Index: Integer]: IAppointment read GetItems write SetItems; default;
  end;

  ISequence_BloodPressure_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): IBloodPressure; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IBloodPressure); overload; stdcall;
    property Items[Index: Integer]: IBloodPressure read GetItems write SetItems; default;
  end;

  ISequence_ClinicalGenomicChoice_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): IClinicalGenomicChoice; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IClinicalGenomicChoice); overload; stdcall;
    property Items[Index: Integer]: IClinicalGenomicChoice read GetItems write SetItems; default;
  end;

  ISequence_Encounter_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): IEncounter; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IEncounter); overload; stdcall;
    property Items[Index: Integer]: IEncounter read GetItems write SetItems; default;
  end;

  ISequence_HistoryOfPastIllness_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): IHistoryOfPastIllness; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IHistoryOfPastIllness); overload; stdcall;
    property Items[Index: Integer]: IHistoryOfPastIllness read GetItems write SetItems; default;
  end;

  ISequence_Immunization_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): IImmunization; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IImmunization); overload; stdcall;
    property Items[Index: Integer]: IImmunization read GetItems write SetItems; default;
  end;

  ISequence_LabOrder_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): ILabOrder; overload; stdcall;
    procedure SetItems(Index: Integer; Value: ILabOrder); overload; stdcall;
    property Items[Index: Integer]: ILabOrder read GetItems write SetItems; default;
  end;

  ISequence_Medication_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): IMedication; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IMedication); overload; stdcall;
    property Items[Index: Integer]: IMedication read GetItems write SetItems; default;
  end;

  ISequence_Observation_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): IObservation; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IObservation); overload; stdcall;
    property Items[Index: Integer]: IObservation read GetItems write SetItems; default;
  end;

  ISequence_PedigreeAnalysisResults_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): IPedigreeAnalysisResults; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IPedigreeAnalysisResults); overload; stdcall;
    property Items[Index: Integer]: IPedigreeAnalysisResults read GetItems write SetItems; default;
  end;

  ISequence_Problem_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): IProblem; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IProblem); overload; stdcall;
    property Items[Index: Integer]: IProblem read GetItems write SetItems; default;
  end;

  ISequence_Procedure_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): IProcedure; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IProcedure); overload; stdcall;
    property Items[Index: Integer]: IProcedure read GetItems write SetItems; default;
  end;

  ISequence_Relative_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): IRelative; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IRelative); overload; stdcall;
    property Items[Index: Integer]: IRelative read GetItems write SetItems; default;
  end;

  ISinglePatient = interface(ebOCLIntf.IOCLAny)
  ['{GUID}']
  // properties
    function GethistoryOfPresentingComplaint: IHistoryOfPresentingComplaint; stdcall;
    function Getallergies: ISequence_Allergy_; stdcall;
    function Getobservations: ISequence_Observation_; stdcall;
    function Getimmunizations: ISequence_Immunization_; stdcall;
    function Getappointments: ISequence_Appointment_; stdcall;
    function GetfamilyHistory: IFamilyHistory; stdcall;
    function GetpregnancyHistory: IPregnancyHistory; stdcall;
    function Getalerts: ISequence_Alert_; stdcall;
    function GetproblemList: ISequence_Problem_; stdcall;
    function GethistoryOfPastIllness: ISequence_HistoryOfPastIllness_; stdcall;
    function Getprocedures: ISequence_Procedure_; stdcall;
    function GetsubstanceUse: ISubstanceUse; stdcall;
    function GetexerciseHistory: IExerciseHistory; stdcall;
    function GetsocialHistory: ISocialHistory; stdcall;
    function Getprovider: IProvider; stdcall;
    function Getmedications: IMedications; stdcall;
    function Getpatient: IPatient; stdcall;
    function Getvitals: IVitals; stdcall;
    function Getencounters: ISequence_Encounter_; stdcall;
    function GetlabOrders: ISequence_LabOrder_; stdcall;
    procedure SethistoryOfPresentingComplaint(Value: IHistoryOfPresentingComplaint); stdcall;
    procedure Setallergies(Value: ISequence_Allergy_); stdcall;
    procedure Setobservations(Value: ISequence_Observation_); stdcall;
    procedure Setimmunizations(Value: ISequence_Immunization_); stdcall;
    procedure Setappointments(Value: ISequence_Appointment_); stdcall;
    procedure SetfamilyHistory(Value: IFamilyHistory); stdcall;
    procedure SetpregnancyHistory(Value: IPregnancyHistory); stdcall;
    procedure Setalerts(Value: ISequence_Alert_); stdcall;
    procedure SetproblemList(Value: ISequence_Problem_); stdcall;
    procedure SethistoryOfPastIllness(Value: ISequence_HistoryOfPastIllness_); stdcall;
    procedure Setprocedures(Value: ISequence_Procedure_); stdcall;
    procedure SetsubstanceUse(Value: ISubstanceUse); stdcall;
    procedure SetexerciseHistory(Value: IExerciseHistory); stdcall;
    procedure SetsocialHistory(Value: ISocialHistory); stdcall;
    procedure Setprovider(Value: IProvider); stdcall;
    procedure Setmedications(Value: IMedications); stdcall;
    procedure Setpatient(Value: IPatient); stdcall;
    procedure Setvitals(Value: IVitals); stdcall;
    procedure Setencounters(Value: ISequence_Encounter_); stdcall;
    procedure SetlabOrders(Value: ISequence_LabOrder_); stdcall;
    property historyOfPresentingComplaint: IHistoryOfPresentingComplaint read GethistoryOfPresentingComplaint write SethistoryOfPresentingComplaint;
    property allergies: ISequence_Allergy_ read Getallergies write Setallergies;
    property observations: ISequence_Observation_ read Getobservations write Setobservations;
    property immunizations: ISequence_Immunization_ read Getimmunizations write Setimmunizations;
    property appointments: ISequence_Appointment_ read Getappointments write Setappointments;
    property familyHistory: IFamilyHistory read GetfamilyHistory write SetfamilyHistory;
    property pregnancyHistory: IPregnancyHistory read GetpregnancyHistory write SetpregnancyHistory;
    property alerts: ISequence_Alert_ read Getalerts write Setalerts;
    property problemList: ISequence_Problem_ read GetproblemList write SetproblemList;
    property historyOfPastIllness: ISequence_HistoryOfPastIllness_ read GethistoryOfPastIllness write SethistoryOfPastIllness;
    property procedures: ISequence_Procedure_ read Getprocedures write Setprocedures;
    property substanceUse: ISubstanceUse read GetsubstanceUse write SetsubstanceUse;
    property exerciseHistory: IExerciseHistory read GetexerciseHistory write SetexerciseHistory;
    property socialHistory: ISocialHistory read GetsocialHistory write SetsocialHistory;
    property provider: IProvider read Getprovider write Setprovider;
    property medications: IMedications read Getmedications write Setmedications;
    property patient: IPatient read Getpatient write Setpatient;
    property vitals: IVitals read Getvitals write Setvitals;
    property encounters: ISequence_Encounter_ read Getencounters write Setencounters;
    property labOrders: ISequence_LabOrder_ read GetlabOrders write SetlabOrders;
  // methods
    function archetypeByID(ArchetypeID: ebOCLIntf.IOCLString): IObservation; stdcall;
    function archetypesByID(ArchetypeID: ebOCLIntf.IOCLString): ISequence_Observation_; stdcall;
  end;

  ISequence_SinglePatient_ = interface(ebOCLIntf.IOCLSequence)
  ['{GUID}']
    function GetItems(Index: Integer): ISinglePatient; overload; stdcall;
    procedure SetItems(Index: Integer; Value: ISinglePatient); overload; stdcall;
    property Items[Index: Integer]: ISinglePatient read GetItems write SetItems; default;
  end;

  ISmokingHistory = interface(ebOCLIntf.IOCLAny)
  ['{GUID}']
  // properties
    function GettobaccoUseAndExposure: iso_21090_datatypesIntf.ICD; stdcall;
    function GettobaccoSmokingConsumption: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetlifetimeIntake: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetdateCeased: iso_21090_datatypesIntf.ITS; stdcall;
    procedure SettobaccoUseAndExposure(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SettobaccoSmokingConsumption(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetlifetimeIntake(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetdateCeased(Value: iso_21090_datatypesIntf.ITS); stdcall;
    property tobaccoUseAndExposure: iso_21090_datatypesIntf.ICD read GettobaccoUseAndExposure write SettobaccoUseAndExposure;
    property tobaccoSmokingConsumption: iso_21090_datatypesIntf.IPQ read GettobaccoSmokingConsumption write SettobaccoSmokingConsumption;
    property lifetimeIntake: iso_21090_datatypesIntf.IPQ read GetlifetimeIntake write SetlifetimeIntake;
    property dateCeased: iso_21090_datatypesIntf.ITS read GetdateCeased write SetdateCeased;
  end;

  ISocialHistory = interface(ebOCLIntf.IOCLAny)
  ['{GUID}']
  // properties
    function GetsocialSituation: iso_21090_datatypesIntf.IST; stdcall;
    procedure SetsocialSituation(Value: iso_21090_datatypesIntf.IST); stdcall;
    property socialSituation: iso_21090_datatypesIntf.IST read GetsocialSituation write SetsocialSituation;
  end;

  ISubstanceUse = interface(ebOCLIntf.IOCLAny)
  ['{GUID}']
  // properties
    function GetsmokingHistory: ISmokingHistory; stdcall;
    function GetalcoholIntake: IAlcoholIntake; stdcall;
    function GetotherSubstanceUse: IOtherSubstanceUse; stdcall;
    procedure SetsmokingHistory(Value: ISmokingHistory); stdcall;
    procedure SetalcoholIntake(Value: IAlcoholIntake); stdcall;
    procedure SetotherSubstanceUse(Value: IOtherSubstanceUse); stdcall;
    property smokingHistory: ISmokingHistory read GetsmokingHistory write SetsmokingHistory;
    property alcoholIntake: IAlcoholIntake read GetalcoholIntake write SetalcoholIntake;
    property otherSubstanceUse: IOtherSubstanceUse read GetotherSubstanceUse write SetotherSubstanceUse;
  end;

  IThirtyDayQuantityAndFrequency = interface(ebOCLIntf.IOCLAny)
  ['{GUID}']
  // properties
    function GetnumberOfDaysAlcoholConsumed: iso_21090_datatypesIntf.IREAL; stdcall;
    function GetstandardDrinksPerDayOnADrinkingDayInLastThirtyDays: iso_21090_datatypesIntf.IREAL; stdcall;
    procedure SetnumberOfDaysAlcoholConsumed(Value: iso_21090_datatypesIntf.IREAL); stdcall;
    procedure SetstandardDrinksPerDayOnADrinkingDayInLastThirtyDays(Value: iso_21090_datatypesIntf.IREAL); stdcall;
    property numberOfDaysAlcoholConsumed: iso_21090_datatypesIntf.IREAL read GetnumberOfDaysAlcoholConsumed write SetnumberOfDaysAlcoholConsumed;
    property standardDrinksPerDayOnADrinkingDayInLastThirtyDays: iso_21090_datatypesIntf.IREAL read GetstandardDrinksPerDayOnADrinkingDayInLastThirtyDays write SetstandardDrinksPerDayOnADrinkingDayInLastThirtyDays;
  end;

  IVitals = interface(ebOCLIntf.IOCLAny)
  ['{GUID}']
  // properties
    function GetbodyMassIndex: ISequence_Observation_; stdcall;
    function Getheight: ISequence_Observation_; stdcall;
    function Getweight: ISequence_Observation_; stdcall;
    function GetpulseRate: ISequence_Observation_; stdcall;
    function GetoxygenSaturation: ISequence_Observation_; stdcall;
    function Getrespirations: ISequence_Observation_; stdcall;
    function Gettemperature: ISequence_Observation_; stdcall;
    function Getpain: ISequence_Observation_; stdcall;
    function GetbloodPressure: ISequence_BloodPressure_; stdcall;
    procedure SetbodyMassIndex(Value: ISequence_Observation_); stdcall;
    procedure Setheight(Value: ISequence_Observation_); stdcall;
    procedure Setweight(Value: ISequence_Observation_); stdcall;
    procedure SetpulseRate(Value: ISequence_Observation_); stdcall;
    procedure SetoxygenSaturation(Value: ISequence_Observation_); stdcall;
    procedure Setrespirations(Value: ISequence_Observation_); stdcall;
    procedure Settemperature(Value: ISequence_Observation_); stdcall;
    procedure Setpain(Value: ISequence_Observation_); stdcall;
    procedure SetbloodPressure(Value: ISequence_BloodPressure_); stdcall;
    property bodyMassIndex: ISequence_Observation_ read GetbodyMassIndex write SetbodyMassIndex;
    property height: ISequence_Observation_ read Getheight write Setheight;
    property weight: ISequence_Observation_ read Getweight write Setweight;
    property pulseRate: ISequence_Observation_ read GetpulseRate write SetpulseRate;
    property oxygenSaturation: ISequence_Observation_ read GetoxygenSaturation write SetoxygenSaturation;
    property respirations: ISequence_Observation_ read Getrespirations write Setrespirations;
    property temperature: ISequence_Observation_ read Gettemperature write Settemperature;
    property pain: ISequence_Observation_ read Getpain write Setpain;
    property bloodPressure: ISequence_BloodPressure_ read GetbloodPressure write SetbloodPressure;
  end;

  IGelloFactory = interface(ebOCLIntf.IOCLAny)
  ['{GUID}']
  // methods
    function loadFromFile(fileName: ebOCLIntf.IOCLString): ISinglePatient; stdcall;
    function snomed_cd(snomed_code: ebOCLIntf.IOCLString; displayText: ebOCLIntf.IOCLString): iso_21090_datatypesIntf.ICD; stdcall;
  end;

  IIncomingObservation = interface(ebOCLIntf.IOCLAny)
  ['{GUID}']
  // properties
    function Getobservations: ISequence_Observation_; stdcall;
    function Getvmr: ISinglePatient; stdcall;
    procedure Setobservations(Value: ISequence_Observation_); stdcall;
    procedure Setvmr(Value: ISinglePatient); stdcall;
    property observations: ISequence_Observation_ read Getobservations write Setobservations;
    property vmr: ISinglePatient read Getvmr write Setvmr;
  end;

implementation

uses 
  ebRTTIImpl;

end.
