unit HL7_v2_VMR_V1Impl; // Imported from GELLO package HL7_v2_VMR_V1 <stamp>

interface

uses ebOCLIntf, ebOCLImpl, ebRTTIIntf, HL7_v2_VMR_V1Intf;

type
  THL7V2VMRClass = class;
  TAlcoholIntake = class;
  TAlert = class;
  TAllergy = class;
  TAppointment = class;
  TObservation = class;
  TClinicalGenomicChoice = class;
  TEncounter = class;
  TExerciseHistory = class;
  TFamilyHistory = class;
  THistoryOfPastIllness = class;
  THistoryOfPresentingComplaint = class;
  TImmunization = class;
  TInfrastructureRoot = class;
  TInputParameters = class;
  TLabOrder = class;
  TMedication = class;
  TMedications = class;
  TBloodPressure = class;
  TOtherSubstanceUse = class;
  TPatient = class;
  TPedigreeAnalysisResults = class;
  TPregnancyHistory = class;
  TProblem = class;
  TProcedure = class;
  TProvider = class;
  TRelative = class;
  TSequence_Alert_ = class;
  TSequence_Allergy_ = class;
  TSequence_Appointment_ = class;
  TSequence_BloodPressure_ = class;
  TSequence_ClinicalGenomicChoice_ = class;
  TSequence_Encounter_ = class;
  TSequence_HistoryOfPastIllness_ = class;
  TSequence_Immunization_ = class;
  TSequence_LabOrder_ = class;
  TSequence_Medication_ = class;
  TSequence_Observation_ = class;
  TSequence_PedigreeAnalysisResults_ = class;
  TSequence_Problem_ = class;
  TSequence_Procedure_ = class;
  TSequence_Relative_ = class;
  TSinglePatient = class;
  TSequence_SinglePatient_ = class;
  TSmokingHistory = class;
  TSocialHistory = class;
  TSubstanceUse = class;
  TThirtyDayQuantityAndFrequency = class;
  TVitals = class;
  TGelloFactory = class;
  TIncomingObservation = class;

  THL7V2VMRClass = class(ebOCLImpl.TOCLAny,IHL7V2VMRClass)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    Fid: ebOCLIntf.IOCLString;
  protected
    function Getid: ebOCLIntf.IOCLString; stdcall;
    procedure Setid(Value: ebOCLIntf.IOCLString); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(Aid: ebOCLIntf.IOCLString);
    property id: ebOCLIntf.IOCLString read Getid write Setid;
  end;

  TAlcoholIntake = class(THL7V2VMRClass,IAlcoholIntake)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FalcoholIntake: iso_21090_datatypesIntf.ICD;
    FlastDrankAlcohol: iso_21090_datatypesIntf.ITS;
    FthirtyDayQuantityAndFrequency: IThirtyDayQuantityAndFrequency;
    FaverageDailyAlcoholIntake: iso_21090_datatypesIntf.IPQ;
    FmaximumDailyStandardDrinks: iso_21090_datatypesIntf.IPQ;
    FyearsAlcoholConsumed: iso_21090_datatypesIntf.IPQ;
    FalcoholAbuseOrDependence: iso_21090_datatypesIntf.IBL;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(AalcoholIntake: iso_21090_datatypesIntf.ICD; AlastDrankAlcohol: iso_21090_datatypesIntf.ITS; AthirtyDayQuantityAndFrequency: IThirtyDayQuantityAndFrequency; AaverageDailyAlcoholIntake: iso_21090_datatypesIntf.IPQ; AmaximumDailyStandardDrinks: iso_21090_datatypesIntf.IPQ; AyearsAlcoholConsumed: iso_21090_datatypesIntf.IPQ; AalcoholAbuseOrDependence: iso_21090_datatypesIntf.IBL);
    property alcoholIntake: iso_21090_datatypesIntf.ICD read GetalcoholIntake write SetalcoholIntake;
    property lastDrankAlcohol: iso_21090_datatypesIntf.ITS read GetlastDrankAlcohol write SetlastDrankAlcohol;
    property thirtyDayQuantityAndFrequency: IThirtyDayQuantityAndFrequency read GetthirtyDayQuantityAndFrequency write SetthirtyDayQuantityAndFrequency;
    property averageDailyAlcoholIntake: iso_21090_datatypesIntf.IPQ read GetaverageDailyAlcoholIntake write SetaverageDailyAlcoholIntake;
    property maximumDailyStandardDrinks: iso_21090_datatypesIntf.IPQ read GetmaximumDailyStandardDrinks write SetmaximumDailyStandardDrinks;
    property yearsAlcoholConsumed: iso_21090_datatypesIntf.IPQ read GetyearsAlcoholConsumed write SetyearsAlcoholConsumed;
    property alcoholAbuseOrDependence: iso_21090_datatypesIntf.IBL read GetalcoholAbuseOrDependence write SetalcoholAbuseOrDependence;
  end;

  TAlert = class(THL7V2VMRClass,IAlert)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FalertType: iso_21090_datatypesIntf.ICD;
    Factive: iso_21090_datatypesIntf.IBL;
    FspecificAlert: iso_21090_datatypesIntf.ICD;
    FreportedBy: iso_21090_datatypesIntf.ICD;
    FrecordedDate: iso_21090_datatypesIntf.ITS;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(AalertType: iso_21090_datatypesIntf.ICD; Aactive: iso_21090_datatypesIntf.IBL; AspecificAlert: iso_21090_datatypesIntf.ICD; AreportedBy: iso_21090_datatypesIntf.ICD; ArecordedDate: iso_21090_datatypesIntf.ITS);
    property alertType: iso_21090_datatypesIntf.ICD read GetalertType write SetalertType;
    property active: iso_21090_datatypesIntf.IBL read Getactive write Setactive;
    property specificAlert: iso_21090_datatypesIntf.ICD read GetspecificAlert write SetspecificAlert;
    property reportedBy: iso_21090_datatypesIntf.ICD read GetreportedBy write SetreportedBy;
    property recordedDate: iso_21090_datatypesIntf.ITS read GetrecordedDate write SetrecordedDate;
  end;

  TAllergy = class(THL7V2VMRClass,IAllergy)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FallergenType: iso_21090_datatypesIntf.ICD;
    FallergenCode: iso_21090_datatypesIntf.ICD;
    FallergySeverity: iso_21090_datatypesIntf.ICD;
    FallergyReaction: iso_21090_datatypesIntf.ICD;
    FidentificationDate: iso_21090_datatypesIntf.ITS;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(AallergenType: iso_21090_datatypesIntf.ICD; AallergenCode: iso_21090_datatypesIntf.ICD; AallergySeverity: iso_21090_datatypesIntf.ICD; AallergyReaction: iso_21090_datatypesIntf.ICD; AidentificationDate: iso_21090_datatypesIntf.ITS);
    property allergenType: iso_21090_datatypesIntf.ICD read GetallergenType write SetallergenType;
    property allergenCode: iso_21090_datatypesIntf.ICD read GetallergenCode write SetallergenCode;
    property allergySeverity: iso_21090_datatypesIntf.ICD read GetallergySeverity write SetallergySeverity;
    property allergyReaction: iso_21090_datatypesIntf.ICD read GetallergyReaction write SetallergyReaction;
    property identificationDate: iso_21090_datatypesIntf.ITS read GetidentificationDate write SetidentificationDate;
  end;

  TAppointment = class(THL7V2VMRClass,IAppointment)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FappointmentID: iso_21090_datatypesIntf.III;
    FappointmentDate: iso_21090_datatypesIntf.ITS;
    FserviceCode: iso_21090_datatypesIntf.ICD;
    FappointmentDuration: iso_21090_datatypesIntf.IPQ;
    FproviderID: IProvider;
    FfillerStatusCode: iso_21090_datatypesIntf.ICD;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(AappointmentID: iso_21090_datatypesIntf.III; AappointmentDate: iso_21090_datatypesIntf.ITS; AserviceCode: iso_21090_datatypesIntf.ICD; AappointmentDuration: iso_21090_datatypesIntf.IPQ; AproviderID: IProvider; AfillerStatusCode: iso_21090_datatypesIntf.ICD);
    property appointmentID: iso_21090_datatypesIntf.III read GetappointmentID write SetappointmentID;
    property appointmentDate: iso_21090_datatypesIntf.ITS read GetappointmentDate write SetappointmentDate;
    property serviceCode: iso_21090_datatypesIntf.ICD read GetserviceCode write SetserviceCode;
    property appointmentDuration: iso_21090_datatypesIntf.IPQ read GetappointmentDuration write SetappointmentDuration;
    property providerID: IProvider read GetproviderID write SetproviderID;
    property fillerStatusCode: iso_21090_datatypesIntf.ICD read GetfillerStatusCode write SetfillerStatusCode;
  end;

  TObservation = class(THL7V2VMRClass,IObservation)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    Fencounter: IEncounter;
    FobservationCode: iso_21090_datatypesIntf.ICD;
    Fcomponents: ISequence_Observation_;
    Fidentifier: iso_21090_datatypesIntf.III;
    Fvalue: ebOCLIntf.IOCLAny;
    FreferenceRange: iso_21090_datatypesIntf.IIVL_QTY;
    FabnormalFlag: iso_21090_datatypesIntf.ICD;
    FdateTime: iso_21090_datatypesIntf.ITS;
    FdiagnosticServiceSectionId: iso_21090_datatypesIntf.ICD;
    Fparent: IObservation;
    FprincipleResultInterpreter: IProvider;
    FspecimenCode: iso_21090_datatypesIntf.ICD;
    FtemplateID: ebOCLIntf.IOCLString;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(Aencounter: IEncounter; AobservationCode: iso_21090_datatypesIntf.ICD; Acomponents: ISequence_Observation_; Aidentifier: iso_21090_datatypesIntf.III; Avalue: ebOCLIntf.IOCLAny; AreferenceRange: iso_21090_datatypesIntf.IIVL_QTY; AabnormalFlag: iso_21090_datatypesIntf.ICD; AdateTime: iso_21090_datatypesIntf.ITS; AdiagnosticServiceSectionId: iso_21090_datatypesIntf.ICD; Aparent: IObservation; AprincipleResultInterpreter: IProvider; AspecimenCode: iso_21090_datatypesIntf.ICD; AtemplateID: ebOCLIntf.IOCLString);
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
  public
    function findObservationByID(ArchetypeSubID: ebOCLIntf.IOCLString): IObservation; stdcall;
  end;

  TClinicalGenomicChoice = class(THL7V2VMRClass,IClinicalGenomicChoice)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FclinicalObservation: iso_21090_datatypesIntf.ICD;
    FnegationIndicator: iso_21090_datatypesIntf.IBL;
    FcauseOfDeath: iso_21090_datatypesIntf.IBL;
    FdataEstimatedAge: iso_21090_datatypesIntf.IREAL;
    FgeneticLoci: iso_21090_datatypesIntf.ISequence_ST_;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(AclinicalObservation: iso_21090_datatypesIntf.ICD; AnegationIndicator: iso_21090_datatypesIntf.IBL; AcauseOfDeath: iso_21090_datatypesIntf.IBL; AdataEstimatedAge: iso_21090_datatypesIntf.IREAL; AgeneticLoci: iso_21090_datatypesIntf.ISequence_ST_);
    property clinicalObservation: iso_21090_datatypesIntf.ICD read GetclinicalObservation write SetclinicalObservation;
    property negationIndicator: iso_21090_datatypesIntf.IBL read GetnegationIndicator write SetnegationIndicator;
    property causeOfDeath: iso_21090_datatypesIntf.IBL read GetcauseOfDeath write SetcauseOfDeath;
    property dataEstimatedAge: iso_21090_datatypesIntf.IREAL read GetdataEstimatedAge write SetdataEstimatedAge;
    property geneticLoci: iso_21090_datatypesIntf.ISequence_ST_ read GetgeneticLoci write SetgeneticLoci;
  end;

  TEncounter = class(THL7V2VMRClass,IEncounter)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FvisitID: iso_21090_datatypesIntf.III;
    FpatientClass: iso_21090_datatypesIntf.ICD;
    FadmitDate: iso_21090_datatypesIntf.ITS;
    FdischargeDate: iso_21090_datatypesIntf.ITS;
  protected
    function GetvisitID: iso_21090_datatypesIntf.III; stdcall;
    function GetpatientClass: iso_21090_datatypesIntf.ICD; stdcall;
    function GetadmitDate: iso_21090_datatypesIntf.ITS; stdcall;
    function GetdischargeDate: iso_21090_datatypesIntf.ITS; stdcall;
    procedure SetvisitID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure SetpatientClass(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetadmitDate(Value: iso_21090_datatypesIntf.ITS); stdcall;
    procedure SetdischargeDate(Value: iso_21090_datatypesIntf.ITS); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AvisitID: iso_21090_datatypesIntf.III; ApatientClass: iso_21090_datatypesIntf.ICD; AadmitDate: iso_21090_datatypesIntf.ITS; AdischargeDate: iso_21090_datatypesIntf.ITS);
    property visitID: iso_21090_datatypesIntf.III read GetvisitID write SetvisitID;
    property patientClass: iso_21090_datatypesIntf.ICD read GetpatientClass write SetpatientClass;
    property admitDate: iso_21090_datatypesIntf.ITS read GetadmitDate write SetadmitDate;
    property dischargeDate: iso_21090_datatypesIntf.ITS read GetdischargeDate write SetdischargeDate;
  end;

  TExerciseHistory = class(THL7V2VMRClass,IExerciseHistory)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FcurrentlyExercising: iso_21090_datatypesIntf.ICD;
    FexerciseType: iso_21090_datatypesIntf.ICD;
    FtimeSpentExercising: iso_21090_datatypesIntf.IPQ;
  protected
    function GetcurrentlyExercising: iso_21090_datatypesIntf.ICD; stdcall;
    function GetexerciseType: iso_21090_datatypesIntf.ICD; stdcall;
    function GettimeSpentExercising: iso_21090_datatypesIntf.IPQ; stdcall;
    procedure SetcurrentlyExercising(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetexerciseType(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SettimeSpentExercising(Value: iso_21090_datatypesIntf.IPQ); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AcurrentlyExercising: iso_21090_datatypesIntf.ICD; AexerciseType: iso_21090_datatypesIntf.ICD; AtimeSpentExercising: iso_21090_datatypesIntf.IPQ);
    property currentlyExercising: iso_21090_datatypesIntf.ICD read GetcurrentlyExercising write SetcurrentlyExercising;
    property exerciseType: iso_21090_datatypesIntf.ICD read GetexerciseType write SetexerciseType;
    property timeSpentExercising: iso_21090_datatypesIntf.IPQ read GettimeSpentExercising write SettimeSpentExercising;
  end;

  TFamilyHistory = class(THL7V2VMRClass,IFamilyHistory)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FpatientsFamilyTreeID: iso_21090_datatypesIntf.III;
    FnaturalMotherID: iso_21090_datatypesIntf.III;
    FnaturalFatherID: iso_21090_datatypesIntf.III;
    Frelatives: ISequence_Relative_;
    FgeneticRisks: ISequence_PedigreeAnalysisResults_;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(ApatientsFamilyTreeID: iso_21090_datatypesIntf.III; AnaturalMotherID: iso_21090_datatypesIntf.III; AnaturalFatherID: iso_21090_datatypesIntf.III; Arelatives: ISequence_Relative_; AgeneticRisks: ISequence_PedigreeAnalysisResults_);
    property patientsFamilyTreeID: iso_21090_datatypesIntf.III read GetpatientsFamilyTreeID write SetpatientsFamilyTreeID;
    property naturalMotherID: iso_21090_datatypesIntf.III read GetnaturalMotherID write SetnaturalMotherID;
    property naturalFatherID: iso_21090_datatypesIntf.III read GetnaturalFatherID write SetnaturalFatherID;
    property relatives: ISequence_Relative_ read Getrelatives write Setrelatives;
    property geneticRisks: ISequence_PedigreeAnalysisResults_ read GetgeneticRisks write SetgeneticRisks;
  end;

  THistoryOfPastIllness = class(THL7V2VMRClass,IHistoryOfPastIllness)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FpastIllness: iso_21090_datatypesIntf.ICD;
    FtemporalContext: iso_21090_datatypesIntf.ICD;
    FillnessDates: iso_21090_datatypesIntf.IIVL_TS;
    FnotesOnIllness: iso_21090_datatypesIntf.IST;
  protected
    function GetpastIllness: iso_21090_datatypesIntf.ICD; stdcall;
    function GettemporalContext: iso_21090_datatypesIntf.ICD; stdcall;
    function GetillnessDates: iso_21090_datatypesIntf.IIVL_TS; stdcall;
    function GetnotesOnIllness: iso_21090_datatypesIntf.IST; stdcall;
    procedure SetpastIllness(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SettemporalContext(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetillnessDates(Value: iso_21090_datatypesIntf.IIVL_TS); stdcall;
    procedure SetnotesOnIllness(Value: iso_21090_datatypesIntf.IST); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(ApastIllness: iso_21090_datatypesIntf.ICD; AtemporalContext: iso_21090_datatypesIntf.ICD; AillnessDates: iso_21090_datatypesIntf.IIVL_TS; AnotesOnIllness: iso_21090_datatypesIntf.IST);
    property pastIllness: iso_21090_datatypesIntf.ICD read GetpastIllness write SetpastIllness;
    property temporalContext: iso_21090_datatypesIntf.ICD read GettemporalContext write SettemporalContext;
    property illnessDates: iso_21090_datatypesIntf.IIVL_TS read GetillnessDates write SetillnessDates;
    property notesOnIllness: iso_21090_datatypesIntf.IST read GetnotesOnIllness write SetnotesOnIllness;
  end;

  THistoryOfPresentingComplaint = class(THL7V2VMRClass,IHistoryOfPresentingComplaint)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FchiefComplaint: iso_21090_datatypesIntf.ICD;
    FdateOfOnset: iso_21090_datatypesIntf.ITS;
    Fnotes: iso_21090_datatypesIntf.IST;
  protected
    function GetchiefComplaint: iso_21090_datatypesIntf.ICD; stdcall;
    function GetdateOfOnset: iso_21090_datatypesIntf.ITS; stdcall;
    function Getnotes: iso_21090_datatypesIntf.IST; stdcall;
    procedure SetchiefComplaint(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetdateOfOnset(Value: iso_21090_datatypesIntf.ITS); stdcall;
    procedure Setnotes(Value: iso_21090_datatypesIntf.IST); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AchiefComplaint: iso_21090_datatypesIntf.ICD; AdateOfOnset: iso_21090_datatypesIntf.ITS; Anotes: iso_21090_datatypesIntf.IST);
    property chiefComplaint: iso_21090_datatypesIntf.ICD read GetchiefComplaint write SetchiefComplaint;
    property dateOfOnset: iso_21090_datatypesIntf.ITS read GetdateOfOnset write SetdateOfOnset;
    property notes: iso_21090_datatypesIntf.IST read Getnotes write Setnotes;
  end;

  TImmunization = class(THL7V2VMRClass,IImmunization)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FvaccineType: iso_21090_datatypesIntf.ICD;
    FvaccinationDate: iso_21090_datatypesIntf.ITS;
    Fmanufacturer: iso_21090_datatypesIntf.IST;
    FlotNumber: iso_21090_datatypesIntf.IST;
    Froute: iso_21090_datatypesIntf.ICD;
    FsequenceNumber: iso_21090_datatypesIntf.IINT;
    FvaccinatedAt: iso_21090_datatypesIntf.ICD;
    FvaccineAdverseEvent: iso_21090_datatypesIntf.IBL;
    FvaccineAdverseEventOutcome: iso_21090_datatypesIntf.IST;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(AvaccineType: iso_21090_datatypesIntf.ICD; AvaccinationDate: iso_21090_datatypesIntf.ITS; Amanufacturer: iso_21090_datatypesIntf.IST; AlotNumber: iso_21090_datatypesIntf.IST; Aroute: iso_21090_datatypesIntf.ICD; AsequenceNumber: iso_21090_datatypesIntf.IINT; AvaccinatedAt: iso_21090_datatypesIntf.ICD; AvaccineAdverseEvent: iso_21090_datatypesIntf.IBL; AvaccineAdverseEventOutcome: iso_21090_datatypesIntf.IST);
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

  TInfrastructureRoot = class(THL7V2VMRClass,IInfrastructureRoot)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FsinglePatient: ISinglePatient;
  protected
    function GetsinglePatient: ISinglePatient; stdcall;
    procedure SetsinglePatient(Value: ISinglePatient); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AsinglePatient: ISinglePatient);
    property singlePatient: ISinglePatient read GetsinglePatient write SetsinglePatient;
  end;

  TInputParameters = class(THL7V2VMRClass,IInputParameters)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FgeneticAlgorithmUsed: iso_21090_datatypesIntf.ICD;
    Fsensitivity: iso_21090_datatypesIntf.IPQ;
  protected
    function GetgeneticAlgorithmUsed: iso_21090_datatypesIntf.ICD; stdcall;
    function Getsensitivity: iso_21090_datatypesIntf.IPQ; stdcall;
    procedure SetgeneticAlgorithmUsed(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure Setsensitivity(Value: iso_21090_datatypesIntf.IPQ); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AgeneticAlgorithmUsed: iso_21090_datatypesIntf.ICD; Asensitivity: iso_21090_datatypesIntf.IPQ);
    property geneticAlgorithmUsed: iso_21090_datatypesIntf.ICD read GetgeneticAlgorithmUsed write SetgeneticAlgorithmUsed;
    property sensitivity: iso_21090_datatypesIntf.IPQ read Getsensitivity write Setsensitivity;
  end;

  TLabOrder = class(THL7V2VMRClass,ILabOrder)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    ForderCode: iso_21090_datatypesIntf.ICD;
    FfillerOrderID: iso_21090_datatypesIntf.III;
    FplacerOrderID: iso_21090_datatypesIntf.III;
    ForderGroupID: iso_21090_datatypesIntf.III;
    ForderedBy: IProvider;
    ForderedDate: iso_21090_datatypesIntf.ITS;
    FeffectiveDate: iso_21090_datatypesIntf.ITS;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(AorderCode: iso_21090_datatypesIntf.ICD; AfillerOrderID: iso_21090_datatypesIntf.III; AplacerOrderID: iso_21090_datatypesIntf.III; AorderGroupID: iso_21090_datatypesIntf.III; AorderedBy: IProvider; AorderedDate: iso_21090_datatypesIntf.ITS; AeffectiveDate: iso_21090_datatypesIntf.ITS);
    property orderCode: iso_21090_datatypesIntf.ICD read GetorderCode write SetorderCode;
    property fillerOrderID: iso_21090_datatypesIntf.III read GetfillerOrderID write SetfillerOrderID;
    property placerOrderID: iso_21090_datatypesIntf.III read GetplacerOrderID write SetplacerOrderID;
    property orderGroupID: iso_21090_datatypesIntf.III read GetorderGroupID write SetorderGroupID;
    property orderedBy: IProvider read GetorderedBy write SetorderedBy;
    property orderedDate: iso_21090_datatypesIntf.ITS read GetorderedDate write SetorderedDate;
    property effectiveDate: iso_21090_datatypesIntf.ITS read GeteffectiveDate write SeteffectiveDate;
  end;

  TMedication = class(THL7V2VMRClass,IMedication)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FmedicationCode: iso_21090_datatypesIntf.ICD;
    FmedicationForm: iso_21090_datatypesIntf.ICD;
    FmedicationStrength: iso_21090_datatypesIntf.IPQ;
    FmedicationRoute: iso_21090_datatypesIntf.ICD;
    FdosingSig: iso_21090_datatypesIntf.ICD;
    FrequestedGiveRate: iso_21090_datatypesIntf.IPQ;
    FmedicationStartDate: iso_21090_datatypesIntf.ITS;
    FmedicationStopdate: iso_21090_datatypesIntf.ITS;
    FtotalDailyDose: iso_21090_datatypesIntf.IPQ;
    FreasonForCessation: iso_21090_datatypesIntf.ICD;
    Findication: iso_21090_datatypesIntf.ICD;
    FreplacedBy: iso_21090_datatypesIntf.ICD;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(AmedicationCode: iso_21090_datatypesIntf.ICD; AmedicationForm: iso_21090_datatypesIntf.ICD; AmedicationStrength: iso_21090_datatypesIntf.IPQ; AmedicationRoute: iso_21090_datatypesIntf.ICD; AdosingSig: iso_21090_datatypesIntf.ICD; ArequestedGiveRate: iso_21090_datatypesIntf.IPQ; AmedicationStartDate: iso_21090_datatypesIntf.ITS; AmedicationStopdate: iso_21090_datatypesIntf.ITS; AtotalDailyDose: iso_21090_datatypesIntf.IPQ; AreasonForCessation: iso_21090_datatypesIntf.ICD; Aindication: iso_21090_datatypesIntf.ICD; 
AreplacedBy: iso_21090_datatypesIntf.ICD);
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

  TMedications = class(THL7V2VMRClass,IMedications)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FcurrentMedications: ISequence_Medication_;
    FmedicationHistory: ISequence_Medication_;
    FmedicationOrders: ISequence_Medication_;
  protected
    function GetcurrentMedications: ISequence_Medication_; stdcall;
    function GetmedicationHistory: ISequence_Medication_; stdcall;
    function GetmedicationOrders: ISequence_Medication_; stdcall;
    procedure SetcurrentMedications(Value: ISequence_Medication_); stdcall;
    procedure SetmedicationHistory(Value: ISequence_Medication_); stdcall;
    procedure SetmedicationOrders(Value: ISequence_Medication_); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AcurrentMedications: ISequence_Medication_; AmedicationHistory: ISequence_Medication_; AmedicationOrders: ISequence_Medication_);
    property currentMedications: ISequence_Medication_ read GetcurrentMedications write SetcurrentMedications;
    property medicationHistory: ISequence_Medication_ read GetmedicationHistory write SetmedicationHistory;
    property medicationOrders: ISequence_Medication_ read GetmedicationOrders write SetmedicationOrders;
  end;

  TBloodPressure = class(TObservation,IBloodPressure)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FsystolicBloodPressure: iso_21090_datatypesIntf.IPQ;
    FdiastolicBloodPressure: iso_21090_datatypesIntf.IPQ;
    FpatientPosition: iso_21090_datatypesIntf.ICD;
  protected
    function GetsystolicBloodPressure: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetdiastolicBloodPressure: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetpatientPosition: iso_21090_datatypesIntf.ICD; stdcall;
    procedure SetsystolicBloodPressure(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetdiastolicBloodPressure(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetpatientPosition(Value: iso_21090_datatypesIntf.ICD); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AsystolicBloodPressure: iso_21090_datatypesIntf.IPQ; AdiastolicBloodPressure: iso_21090_datatypesIntf.IPQ; ApatientPosition: iso_21090_datatypesIntf.ICD);
    property systolicBloodPressure: iso_21090_datatypesIntf.IPQ read GetsystolicBloodPressure write SetsystolicBloodPressure;
    property diastolicBloodPressure: iso_21090_datatypesIntf.IPQ read GetdiastolicBloodPressure write SetdiastolicBloodPressure;
    property patientPosition: iso_21090_datatypesIntf.ICD read GetpatientPosition write SetpatientPosition;
  end;

  TOtherSubstanceUse = class(THL7V2VMRClass,IOtherSubstanceUse)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FdrugMisuseDetails: iso_21090_datatypesIntf.ISequence_CD_;
  protected
    function GetdrugMisuseDetails: iso_21090_datatypesIntf.ISequence_CD_; stdcall;
    procedure SetdrugMisuseDetails(Value: iso_21090_datatypesIntf.ISequence_CD_); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AdrugMisuseDetails: iso_21090_datatypesIntf.ISequence_CD_);
    property drugMisuseDetails: iso_21090_datatypesIntf.ISequence_CD_ read GetdrugMisuseDetails write SetdrugMisuseDetails;
  end;

  TPatient = class(THL7V2VMRClass,IPatient)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FpatientID: iso_21090_datatypesIntf.III;
    FpatientName: iso_21090_datatypesIntf.IEN;
    Fdob: iso_21090_datatypesIntf.ITS;
    Fgender: iso_21090_datatypesIntf.ICD;
    Flanguage: iso_21090_datatypesIntf.ICD;
    Frace: iso_21090_datatypesIntf.ICD;
    Fmedicare: iso_21090_datatypesIntf.IST;
    Fssn: iso_21090_datatypesIntf.IST;
    Faddress: iso_21090_datatypesIntf.IAD;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(ApatientID: iso_21090_datatypesIntf.III; ApatientName: iso_21090_datatypesIntf.IEN; Adob: iso_21090_datatypesIntf.ITS; Agender: iso_21090_datatypesIntf.ICD; Alanguage: iso_21090_datatypesIntf.ICD; Arace: iso_21090_datatypesIntf.ICD; Amedicare: iso_21090_datatypesIntf.IST; Assn: iso_21090_datatypesIntf.IST; Aaddress: iso_21090_datatypesIntf.IAD);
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

  TPedigreeAnalysisResults = class(THL7V2VMRClass,IPedigreeAnalysisResults)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FgeneticDiseaseAssessed: iso_21090_datatypesIntf.ICD;
    FprobabilityOfDisease: iso_21090_datatypesIntf.ISequence_PQ_;
    FinputParameters: IInputParameters;
  protected
    function GetgeneticDiseaseAssessed: iso_21090_datatypesIntf.ICD; stdcall;
    function GetprobabilityOfDisease: iso_21090_datatypesIntf.ISequence_PQ_; stdcall;
    function GetinputParameters: IInputParameters; stdcall;
    procedure SetgeneticDiseaseAssessed(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetprobabilityOfDisease(Value: iso_21090_datatypesIntf.ISequence_PQ_); stdcall;
    procedure SetinputParameters(Value: IInputParameters); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AgeneticDiseaseAssessed: iso_21090_datatypesIntf.ICD; AprobabilityOfDisease: iso_21090_datatypesIntf.ISequence_PQ_; AinputParameters: IInputParameters);
    property geneticDiseaseAssessed: iso_21090_datatypesIntf.ICD read GetgeneticDiseaseAssessed write SetgeneticDiseaseAssessed;
    property probabilityOfDisease: iso_21090_datatypesIntf.ISequence_PQ_ read GetprobabilityOfDisease write SetprobabilityOfDisease;
    property inputParameters: IInputParameters read GetinputParameters write SetinputParameters;
  end;

  TPregnancyHistory = class(THL7V2VMRClass,IPregnancyHistory)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    Fgravida: iso_21090_datatypesIntf.IINT;
    Fparity: iso_21090_datatypesIntf.IINT;
    Fmiscarriages: iso_21090_datatypesIntf.IINT;
    Fterminations: iso_21090_datatypesIntf.IINT;
  protected
    function Getgravida: iso_21090_datatypesIntf.IINT; stdcall;
    function Getparity: iso_21090_datatypesIntf.IINT; stdcall;
    function Getmiscarriages: iso_21090_datatypesIntf.IINT; stdcall;
    function Getterminations: iso_21090_datatypesIntf.IINT; stdcall;
    procedure Setgravida(Value: iso_21090_datatypesIntf.IINT); stdcall;
    procedure Setparity(Value: iso_21090_datatypesIntf.IINT); stdcall;
    procedure Setmiscarriages(Value: iso_21090_datatypesIntf.IINT); stdcall;
    procedure Setterminations(Value: iso_21090_datatypesIntf.IINT); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(Agravida: iso_21090_datatypesIntf.IINT; Aparity: iso_21090_datatypesIntf.IINT; Amiscarriages: iso_21090_datatypesIntf.IINT; Aterminations: iso_21090_datatypesIntf.IINT);
    property gravida: iso_21090_datatypesIntf.IINT read Getgravida write Setgravida;
    property parity: iso_21090_datatypesIntf.IINT read Getparity write Setparity;
    property miscarriages: iso_21090_datatypesIntf.IINT read Getmiscarriages write Setmiscarriages;
    property terminations: iso_21090_datatypesIntf.IINT read Getterminations write Setterminations;
  end;

  TProblem = class(THL7V2VMRClass,IProblem)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FsubjectRelationshipContext: iso_21090_datatypesIntf.ICD;
    FtemporalContext: iso_21090_datatypesIntf.ICD;
    FfindingContext: iso_21090_datatypesIntf.ICD;
    FactiveProblemCode: iso_21090_datatypesIntf.ICD;
    FeffectiveDate: iso_21090_datatypesIntf.IIVL_TS;
    FproblemListPriority: iso_21090_datatypesIntf.IREAL;
    FproblemClassification: iso_21090_datatypesIntf.ICD;
    FproblemManagementDiscipline: iso_21090_datatypesIntf.ICD;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(AsubjectRelationshipContext: iso_21090_datatypesIntf.ICD; AtemporalContext: iso_21090_datatypesIntf.ICD; AfindingContext: iso_21090_datatypesIntf.ICD; AactiveProblemCode: iso_21090_datatypesIntf.ICD; AeffectiveDate: iso_21090_datatypesIntf.IIVL_TS; AproblemListPriority: iso_21090_datatypesIntf.IREAL; AproblemClassification: iso_21090_datatypesIntf.ICD; AproblemManagementDiscipline: iso_21090_datatypesIntf.ICD);
    property subjectRelationshipContext: iso_21090_datatypesIntf.ICD read GetsubjectRelationshipContext write SetsubjectRelationshipContext;
    property temporalContext: iso_21090_datatypesIntf.ICD read GettemporalContext write SettemporalContext;
    property findingContext: iso_21090_datatypesIntf.ICD read GetfindingContext write SetfindingContext;
    property activeProblemCode: iso_21090_datatypesIntf.ICD read GetactiveProblemCode write SetactiveProblemCode;
    property effectiveDate: iso_21090_datatypesIntf.IIVL_TS read GeteffectiveDate write SeteffectiveDate;
    property problemListPriority: iso_21090_datatypesIntf.IREAL read GetproblemListPriority write SetproblemListPriority;
    property problemClassification: iso_21090_datatypesIntf.ICD read GetproblemClassification write SetproblemClassification;
    property problemManagementDiscipline: iso_21090_datatypesIntf.ICD read GetproblemManagementDiscipline write SetproblemManagementDiscipline;
  end;

  TProcedure = class(THL7V2VMRClass,IProcedure)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FprocedurePerformed: iso_21090_datatypesIntf.ICD;
    FprocedureDate: iso_21090_datatypesIntf.ITS;
    FnotesOnProcedure: iso_21090_datatypesIntf.IST;
  protected
    function GetprocedurePerformed: iso_21090_datatypesIntf.ICD; stdcall;
    function GetprocedureDate: iso_21090_datatypesIntf.ITS; stdcall;
    function GetnotesOnProcedure: iso_21090_datatypesIntf.IST; stdcall;
    procedure SetprocedurePerformed(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SetprocedureDate(Value: iso_21090_datatypesIntf.ITS); stdcall;
    procedure SetnotesOnProcedure(Value: iso_21090_datatypesIntf.IST); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AprocedurePerformed: iso_21090_datatypesIntf.ICD; AprocedureDate: iso_21090_datatypesIntf.ITS; AnotesOnProcedure: iso_21090_datatypesIntf.IST);
    property procedurePerformed: iso_21090_datatypesIntf.ICD read GetprocedurePerformed write SetprocedurePerformed;
    property procedureDate: iso_21090_datatypesIntf.ITS read GetprocedureDate write SetprocedureDate;
    property notesOnProcedure: iso_21090_datatypesIntf.IST read GetnotesOnProcedure write SetnotesOnProcedure;
  end;

  TProvider = class(THL7V2VMRClass,IProvider)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FproviderName: iso_21090_datatypesIntf.IEN;
    FproviderID: iso_21090_datatypesIntf.III;
    FproviderSpeciality: iso_21090_datatypesIntf.ICD;
  protected
    function GetproviderName: iso_21090_datatypesIntf.IEN; stdcall;
    function GetproviderID: iso_21090_datatypesIntf.III; stdcall;
    function GetproviderSpeciality: iso_21090_datatypesIntf.ICD; stdcall;
    procedure SetproviderName(Value: iso_21090_datatypesIntf.IEN); stdcall;
    procedure SetproviderID(Value: iso_21090_datatypesIntf.III); stdcall;
    procedure SetproviderSpeciality(Value: iso_21090_datatypesIntf.ICD); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AproviderName: iso_21090_datatypesIntf.IEN; AproviderID: iso_21090_datatypesIntf.III; AproviderSpeciality: iso_21090_datatypesIntf.ICD);
    property providerName: iso_21090_datatypesIntf.IEN read GetproviderName write SetproviderName;
    property providerID: iso_21090_datatypesIntf.III read GetproviderID write SetproviderID;
    property providerSpeciality: iso_21090_datatypesIntf.ICD read GetproviderSpeciality write SetproviderSpeciality;
  end;

  TRelative = class(THL7V2VMRClass,IRelative)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FrelativeName: iso_21090_datatypesIntf.IST;
    Frelationship: iso_21090_datatypesIntf.ICD;
    FrelativeID: iso_21090_datatypesIntf.III;
    FnaturalFatherID: iso_21090_datatypesIntf.III;
    FnaturalMotherID: iso_21090_datatypesIntf.III;
    FdeceasedEstimatedAge: iso_21090_datatypesIntf.IREAL;
    FlivingEstimatedAge: iso_21090_datatypesIntf.IREAL;
    FclinicalGenomicChoices: ISequence_ClinicalGenomicChoice_;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(ArelativeName: iso_21090_datatypesIntf.IST; Arelationship: iso_21090_datatypesIntf.ICD; ArelativeID: iso_21090_datatypesIntf.III; AnaturalFatherID: iso_21090_datatypesIntf.III; AnaturalMotherID: iso_21090_datatypesIntf.III; AdeceasedEstimatedAge: iso_21090_datatypesIntf.IREAL; AlivingEstimatedAge: iso_21090_datatypesIntf.IREAL; AclinicalGenomicChoices: ISequence_ClinicalGenomicChoice_);
    property relativeName: iso_21090_datatypesIntf.IST read GetrelativeName write SetrelativeName;
    property relationship: iso_21090_datatypesIntf.ICD read Getrelationship write Setrelationship;
    property relativeID: iso_21090_datatypesIntf.III read GetrelativeID write SetrelativeID;
    property naturalFatherID: iso_21090_datatypesIntf.III read GetnaturalFatherID write SetnaturalFatherID;
    property naturalMotherID: iso_21090_datatypesIntf.III read GetnaturalMotherID write SetnaturalMotherID;
    property deceasedEstimatedAge: iso_21090_datatypesIntf.IREAL read GetdeceasedEstimatedAge write SetdeceasedEstimatedAge;
    property livingEstimatedAge: iso_21090_datatypesIntf.IREAL read GetlivingEstimatedAge write SetlivingEstimatedAge;
    property clinicalGenomicChoices: ISequence_ClinicalGenomicChoice_ read GetclinicalGenomicChoices write SetclinicalGenomicChoices;
  end;

  TSequence_Alert_ = class(ebOCLImpl.TOCLSequence,ISequence_Alert_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): IAlert; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IAlert); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: IAlert read GetItems write SetItems; default;
  end;

  TSequence_Allergy_ = class(ebOCLImpl.TOCLSequence,ISequence_Allergy_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): IAllergy; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IAllergy); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: IAllergy read GetItems write SetItems; default;
  end;

  TSequence_Appointment_ = class(ebOCLImpl.TOCLSequence,ISequence_Appointment_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): IAppointment; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IAppointment); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: IAppointment read GetItems write SetItems; default;
  end;

  TSequence_BloodPressure_ = class(ebOCLImpl.TOCLSequence,ISequence_BloodPressure_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): IBloodPressure; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IBloodPressure); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: IBloodPressure read GetItems write SetItems; default;
  end;

  TSequence_ClinicalGenomicChoice_ = class(ebOCLImpl.TOCLSequence,ISequence_ClinicalGenomicChoice_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): IClinicalGenomicChoice; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IClinicalGenomicChoice); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: IClinicalGenomicChoice read GetItems write SetItems; default;
  end;

  TSequence_Encounter_ = class(ebOCLImpl.TOCLSequence,ISequence_Encounter_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): IEncounter; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IEncounter); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: IEncounter read GetItems write SetItems; default;
  end;

  TSequence_HistoryOfPastIllness_ = class(ebOCLImpl.TOCLSequence,ISequence_HistoryOfPastIllness_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): IHistoryOfPastIllness; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IHistoryOfPastIllness); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: IHistoryOfPastIllness read GetItems write SetItems; default;
  end;

  TSequence_Immunization_ = class(ebOCLImpl.TOCLSequence,ISequence_Immunization_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): IImmunization; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IImmunization); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: IImmunization read GetItems write SetItems; default;
  end;

  TSequence_LabOrder_ = class(ebOCLImpl.TOCLSequence,ISequence_LabOrder_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): ILabOrder; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: ILabOrder); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: ILabOrder read GetItems write SetItems; default;
  end;

  TSequence_Medication_ = class(ebOCLImpl.TOCLSequence,ISequence_Medication_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): IMedication; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IMedication); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: IMedication read GetItems write SetItems; default;
  end;

  TSequence_Observation_ = class(ebOCLImpl.TOCLSequence,ISequence_Observation_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): IObservation; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IObservation); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: IObservation read GetItems write SetItems; default;
  end;

  TSequence_PedigreeAnalysisResults_ = class(ebOCLImpl.TOCLSequence,ISequence_PedigreeAnalysisResults_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): IPedigreeAnalysisResults; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IPedigreeAnalysisResults); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: IPedigreeAnalysisResults read GetItems write SetItems; default;
  end;

  TSequence_Problem_ = class(ebOCLImpl.TOCLSequence,ISequence_Problem_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): IProblem; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IProblem); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: IProblem read GetItems write SetItems; default;
  end;

  TSequence_Procedure_ = class(ebOCLImpl.TOCLSequence,ISequence_Procedure_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): IProcedure; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IProcedure); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: IProcedure read GetItems write SetItems; default;
  end;

  TSequence_Relative_ = class(ebOCLImpl.TOCLSequence,ISequence_Relative_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): IRelative; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: IRelative); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: IRelative read GetItems write SetItems; default;
  end;

  TSinglePatient = class(ebOCLImpl.TOCLAny,ISinglePatient)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FhistoryOfPresentingComplaint: IHistoryOfPresentingComplaint;
    Fallergies: ISequence_Allergy_;
    Fobservations: ISequence_Observation_;
    Fimmunizations: ISequence_Immunization_;
    Fappointments: ISequence_Appointment_;
    FfamilyHistory: IFamilyHistory;
    FpregnancyHistory: IPregnancyHistory;
    Falerts: ISequence_Alert_;
    FproblemList: ISequence_Problem_;
    FhistoryOfPastIllness: ISequence_HistoryOfPastIllness_;
    Fprocedures: ISequence_Procedure_;
    FsubstanceUse: ISubstanceUse;
    FexerciseHistory: IExerciseHistory;
    FsocialHistory: ISocialHistory;
    Fprovider: IProvider;
    Fmedications: IMedications;
    Fpatient: IPatient;
    Fvitals: IVitals;
    Fencounters: ISequence_Encounter_;
    FlabOrders: ISequence_LabOrder_;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(AhistoryOfPresentingComplaint: IHistoryOfPresentingComplaint; Aallergies: ISequence_Allergy_; Aobservations: ISequence_Observation_; Aimmunizations: ISequence_Immunization_; Aappointments: ISequence_Appointment_; AfamilyHistory: IFamilyHistory; ApregnancyHistory: IPregnancyHistory; Aalerts: ISequence_Alert_; AproblemList: ISequence_Problem_; AhistoryOfPastIllness: ISequence_HistoryOfPastIllness_; Aprocedures: ISequence_Procedure_; AsubstanceUse: ISubstanceUse; AexerciseHistory: IExerciseHistory; 
AsocialHistory: ISocialHistory; Aprovider: IProvider; Amedications: IMedications; Apatient: IPatient; Avitals: IVitals; Aencounters: ISequence_Encounter_; AlabOrders: ISequence_LabOrder_);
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
  public
    function archetypeByID(ArchetypeID: ebOCLIntf.IOCLString): IObservation; stdcall;
    function archetypesByID(ArchetypeID: ebOCLIntf.IOCLString): ISequence_Observation_; stdcall;
  end;

  TSequence_SinglePatient_ = class(ebOCLImpl.TOCLSequence,ISequence_SinglePatient_)
    function GetInstanceType: IRTTIClass; override;
  protected
    function GetItems(Index: Integer): ISinglePatient; reintroduce; overload; stdcall;
    procedure SetItems(Index: Integer; Value: ISinglePatient); reintroduce; overload; stdcall;
  public
    property Items[Index: Integer]: ISinglePatient read GetItems write SetItems; default;
  end;

  TSmokingHistory = class(ebOCLImpl.TOCLAny,ISmokingHistory)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FtobaccoUseAndExposure: iso_21090_datatypesIntf.ICD;
    FtobaccoSmokingConsumption: iso_21090_datatypesIntf.IPQ;
    FlifetimeIntake: iso_21090_datatypesIntf.IPQ;
    FdateCeased: iso_21090_datatypesIntf.ITS;
  protected
    function GettobaccoUseAndExposure: iso_21090_datatypesIntf.ICD; stdcall;
    function GettobaccoSmokingConsumption: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetlifetimeIntake: iso_21090_datatypesIntf.IPQ; stdcall;
    function GetdateCeased: iso_21090_datatypesIntf.ITS; stdcall;
    procedure SettobaccoUseAndExposure(Value: iso_21090_datatypesIntf.ICD); stdcall;
    procedure SettobaccoSmokingConsumption(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetlifetimeIntake(Value: iso_21090_datatypesIntf.IPQ); stdcall;
    procedure SetdateCeased(Value: iso_21090_datatypesIntf.ITS); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AtobaccoUseAndExposure: iso_21090_datatypesIntf.ICD; AtobaccoSmokingConsumption: iso_21090_datatypesIntf.IPQ; AlifetimeIntake: iso_21090_datatypesIntf.IPQ; AdateCeased: iso_21090_datatypesIntf.ITS);
    property tobaccoUseAndExposure: iso_21090_datatypesIntf.ICD read GettobaccoUseAndExposure write SettobaccoUseAndExposure;
    property tobaccoSmokingConsumption: iso_21090_datatypesIntf.IPQ read GettobaccoSmokingConsumption write SettobaccoSmokingConsumption;
    property lifetimeIntake: iso_21090_datatypesIntf.IPQ read GetlifetimeIntake write SetlifetimeIntake;
    property dateCeased: iso_21090_datatypesIntf.ITS read GetdateCeased write SetdateCeased;
  end;

  TSocialHistory = class(ebOCLImpl.TOCLAny,ISocialHistory)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FsocialSituation: iso_21090_datatypesIntf.IST;
  protected
    function GetsocialSituation: iso_21090_datatypesIntf.IST; stdcall;
    procedure SetsocialSituation(Value: iso_21090_datatypesIntf.IST); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AsocialSituation: iso_21090_datatypesIntf.IST);
    property socialSituation: iso_21090_datatypesIntf.IST read GetsocialSituation write SetsocialSituation;
  end;

  TSubstanceUse = class(ebOCLImpl.TOCLAny,ISubstanceUse)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FsmokingHistory: ISmokingHistory;
    FalcoholIntake: IAlcoholIntake;
    FotherSubstanceUse: IOtherSubstanceUse;
  protected
    function GetsmokingHistory: ISmokingHistory; stdcall;
    function GetalcoholIntake: IAlcoholIntake; stdcall;
    function GetotherSubstanceUse: IOtherSubstanceUse; stdcall;
    procedure SetsmokingHistory(Value: ISmokingHistory); stdcall;
    procedure SetalcoholIntake(Value: IAlcoholIntake); stdcall;
    procedure SetotherSubstanceUse(Value: IOtherSubstanceUse); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AsmokingHistory: ISmokingHistory; AalcoholIntake: IAlcoholIntake; AotherSubstanceUse: IOtherSubstanceUse);
    property smokingHistory: ISmokingHistory read GetsmokingHistory write SetsmokingHistory;
    property alcoholIntake: IAlcoholIntake read GetalcoholIntake write SetalcoholIntake;
    property otherSubstanceUse: IOtherSubstanceUse read GetotherSubstanceUse write SetotherSubstanceUse;
  end;

  TThirtyDayQuantityAndFrequency = class(ebOCLImpl.TOCLAny,IThirtyDayQuantityAndFrequency)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FnumberOfDaysAlcoholConsumed: iso_21090_datatypesIntf.IREAL;
    FstandardDrinksPerDayOnADrinkingDayInLastThirtyDays: iso_21090_datatypesIntf.IREAL;
  protected
    function GetnumberOfDaysAlcoholConsumed: iso_21090_datatypesIntf.IREAL; stdcall;
    function GetstandardDrinksPerDayOnADrinkingDayInLastThirtyDays: iso_21090_datatypesIntf.IREAL; stdcall;
    procedure SetnumberOfDaysAlcoholConsumed(Value: iso_21090_datatypesIntf.IREAL); stdcall;
    procedure SetstandardDrinksPerDayOnADrinkingDayInLastThirtyDays(Value: iso_21090_datatypesIntf.IREAL); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(AnumberOfDaysAlcoholConsumed: iso_21090_datatypesIntf.IREAL; AstandardDrinksPerDayOnADrinkingDayInLastThirtyDays: iso_21090_datatypesIntf.IREAL);
    property numberOfDaysAlcoholConsumed: iso_21090_datatypesIntf.IREAL read GetnumberOfDaysAlcoholConsumed write SetnumberOfDaysAlcoholConsumed;
    property standardDrinksPerDayOnADrinkingDayInLastThirtyDays: iso_21090_datatypesIntf.IREAL read GetstandardDrinksPerDayOnADrinkingDayInLastThirtyDays write SetstandardDrinksPerDayOnADrinkingDayInLastThirtyDays;
  end;

  TVitals = class(ebOCLImpl.TOCLAny,IVitals)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    FbodyMassIndex: ISequence_Observation_;
    Fheight: ISequence_Observation_;
    Fweight: ISequence_Observation_;
    FpulseRate: ISequence_Observation_;
    FoxygenSaturation: ISequence_Observation_;
    Frespirations: ISequence_Observation_;
    Ftemperature: ISequence_Observation_;
    Fpain: ISequence_Observation_;
    FbloodPressure: ISequence_BloodPressure_;
  protected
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
  public
    constructor Create; override;
    constructor CreateValued(AbodyMassIndex: ISequence_Observation_; Aheight: ISequence_Observation_; Aweight: ISequence_Observation_; ApulseRate: ISequence_Observation_; AoxygenSaturation: ISequence_Observation_; Arespirations: ISequence_Observation_; Atemperature: ISequence_Observation_; Apain: ISequence_Observation_; AbloodPressure: ISequence_BloodPressure_);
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

  TGelloFactory = class(ebOCLImpl.TOCLAny,IGelloFactory)
    function GetInstanceType: IRTTIClass; override;
  // methods
  public
    function loadFromFile(fileName: ebOCLIntf.IOCLString): ISinglePatient; stdcall;
    function snomed_cd(snomed_code: ebOCLIntf.IOCLString; displayText: ebOCLIntf.IOCLString): iso_21090_datatypesIntf.ICD; stdcall;
  end;

  TIncomingObservation = class(ebOCLImpl.TOCLAny,IIncomingObservation)
    function GetInstanceType: IRTTIClass; override;
  // properties
  private
    Fobservations: ISequence_Observation_;
    Fvmr: ISinglePatient;
  protected
    function Getobservations: ISequence_Observation_; stdcall;
    function Getvmr: ISinglePatient; stdcall;
    procedure Setobservations(Value: ISequence_Observation_); stdcall;
    procedure Setvmr(Value: ISinglePatient); stdcall;
  public
    constructor Create; override;
    constructor CreateValued(Aobservations: ISequence_Observation_; Avmr: ISinglePatient);
    property observations: ISequence_Observation_ read Getobservations write Setobservations;
    property vmr: ISinglePatient read Getvmr write Setvmr;
  end;

var
  Class_HL7V2VMRClass: IRTTIClass;
  Class_AlcoholIntake: IRTTIClass;
  Class_Alert: IRTTIClass;
  Class_Allergy: IRTTIClass;
  Class_Appointment: IRTTIClass;
  Class_Observation: IRTTIClass;
  Class_ClinicalGenomicChoice: IRTTIClass;
  Class_Encounter: IRTTIClass;
  Class_ExerciseHistory: IRTTIClass;
  Class_FamilyHistory: IRTTIClass;
  Class_HistoryOfPastIllness: IRTTIClass;
  Class_HistoryOfPresentingComplaint: IRTTIClass;
  Class_Immunization: IRTTIClass;
  Class_InfrastructureRoot: IRTTIClass;
  Class_InputParameters: IRTTIClass;
  Class_LabOrder: IRTTIClass;
  Class_Medication: IRTTIClass;
  Class_Medications: IRTTIClass;
  Class_BloodPressure: IRTTIClass;
  Class_OtherSubstanceUse: IRTTIClass;
  Class_Patient: IRTTIClass;
  Class_PedigreeAnalysisResults: IRTTIClass;
  Class_PregnancyHistory: IRTTIClass;
  Class_Problem: IRTTIClass;
  Class_Procedure: IRTTIClass;
  Class_Provider: IRTTIClass;
  Class_Relative: IRTTIClass;
  Class_Sequence_Alert_: IRTTIClass;
  Class_Sequence_Allergy_: IRTTIClass;
  Class_Sequence_Appointment_: IRTTIClass;
  Class_Sequence_BloodPressure_: IRTTIClass;
  Class_Sequence_ClinicalGenomicChoice_: IRTTIClass;
  Class_Sequence_Encounter_: IRTTIClass;
  Class_Sequence_HistoryOfPastIllness_: IRTTIClass;
  Class_Sequence_Immunization_: IRTTIClass;
  Class_Sequence_LabOrder_: IRTTIClass;
  Class_Sequence_Medication_: IRTTIClass;
  Class_Sequence_Observation_: IRTTIClass;
  Class_Sequence_PedigreeAnalysisResults_: IRTTIClass;
  Class_Sequence_Problem_: IRTTIClass;
  Class_Sequence_Procedure_: IRTTIClass;
  Class_Sequence_Relative_: IRTTIClass;
  Class_SinglePatient: IRTTIClass;
  Class_Sequence_SinglePatient_: IRTTIClass;
  Class_SmokingHistory: IRTTIClass;
  Class_SocialHistory: IRTTIClass;
  Class_SubstanceUse: IRTTIClass;
  Class_ThirtyDayQuantityAndFrequency: IRTTIClass;
  Class_Vitals: IRTTIClass;
  Class_GelloFactory: IRTTIClass;
  Class_IncomingObservation: IRTTIClass;

procedure RegisterInterfaces;
procedure UnRegisterInterfaces;

implementation

uses 
  ebRTTIImpl;

{ THL7V2VMRClass }

constructor THL7V2VMRClass.Create;
begin
  inherited;
end;

constructor THL7V2VMRClass.CreateValued(Aid: ebOCLIntf.IOCLString);
begin
  inherited Create;
  Fid:= Aid;
end;

function THL7V2VMRClass.GetInstanceType: IRTTIClass;
begin
  Result := Class_HL7V2VMRClass;
end;

function THL7V2VMRClass.Getid: ebOCLIntf.IOCLString;
begin
  Result := Fid;
end;

procedure THL7V2VMRClass.Setid(Value: ebOCLIntf.IOCLString);
begin
  Fid := Value;
end;

{ TAlcoholIntake }

constructor TAlcoholIntake.Create;
begin
  inherited;
end;

constructor TAlcoholIntake.CreateValued(AalcoholIntake: iso_21090_datatypesIntf.ICD; AlastDrankAlcohol: iso_21090_datatypesIntf.ITS; AthirtyDayQuantityAndFrequency: IThirtyDayQuantityAndFrequency; AaverageDailyAlcoholIntake: iso_21090_datatypesIntf.IPQ; AmaximumDailyStandardDrinks: iso_21090_datatypesIntf.IPQ; AyearsAlcoholConsumed: iso_21090_datatypesIntf.IPQ; AalcoholAbuseOrDependence: iso_21090_datatypesIntf.IBL);
begin
  inherited Create;
  FalcoholIntake:= AalcoholIntake;
  FlastDrankAlcohol:= AlastDrankAlcohol;
  FthirtyDayQuantityAndFrequency:= AthirtyDayQuantityAndFrequency;
  FaverageDailyAlcoholIntake:= AaverageDailyAlcoholIntake;
  FmaximumDailyStandardDrinks:= AmaximumDailyStandardDrinks;
  FyearsAlcoholConsumed:= AyearsAlcoholConsumed;
  FalcoholAbuseOrDependence:= AalcoholAbuseOrDependence;
end;

function TAlcoholIntake.GetInstanceType: IRTTIClass;
begin
  Result := Class_AlcoholIntake;
end;

function TAlcoholIntake.GetalcoholIntake: iso_21090_datatypesIntf.ICD;
begin
  Result := FalcoholIntake;
end;

function TAlcoholIntake.GetlastDrankAlcohol: iso_21090_datatypesIntf.ITS;
begin
  Result := FlastDrankAlcohol;
end;

function TAlcoholIntake.GetthirtyDayQuantityAndFrequency: IThirtyDayQuantityAndFrequency;
begin
  Result := FthirtyDayQuantityAndFrequency;
end;

function TAlcoholIntake.GetaverageDailyAlcoholIntake: iso_21090_datatypesIntf.IPQ;
begin
  Result := FaverageDailyAlcoholIntake;
end;

function TAlcoholIntake.GetmaximumDailyStandardDrinks: iso_21090_datatypesIntf.IPQ;
begin
  Result := FmaximumDailyStandardDrinks;
end;

function TAlcoholIntake.GetyearsAlcoholConsumed: iso_21090_datatypesIntf.IPQ;
begin
  Result := FyearsAlcoholConsumed;
end;

function TAlcoholIntake.GetalcoholAbuseOrDependence: iso_21090_datatypesIntf.IBL;
begin
  Result := FalcoholAbuseOrDependence;
end;

procedure TAlcoholIntake.SetalcoholIntake(Value: iso_21090_datatypesIntf.ICD);
begin
  FalcoholIntake := Value;
end;

procedure TAlcoholIntake.SetlastDrankAlcohol(Value: iso_21090_datatypesIntf.ITS);
begin
  FlastDrankAlcohol := Value;
end;

procedure TAlcoholIntake.SetthirtyDayQuantityAndFrequency(Value: IThirtyDayQuantityAndFrequency);
begin
  FthirtyDayQuantityAndFrequency := Value;
end;

procedure TAlcoholIntake.SetaverageDailyAlcoholIntake(Value: iso_21090_datatypesIntf.IPQ);
begin
  FaverageDailyAlcoholIntake := Value;
end;

procedure TAlcoholIntake.SetmaximumDailyStandardDrinks(Value: iso_21090_datatypesIntf.IPQ);
begin
  FmaximumDailyStandardDrinks := Value;
end;

procedure TAlcoholIntake.SetyearsAlcoholConsumed(Value: iso_21090_datatypesIntf.IPQ);
begin
  FyearsAlcoholConsumed := Value;
end;

procedure TAlcoholIntake.SetalcoholAbuseOrDependence(Value: iso_21090_datatypesIntf.IBL);
begin
  FalcoholAbuseOrDependence := Value;
end;

{ TAlert }

constructor TAlert.Create;
begin
  inherited;
end;

constructor TAlert.CreateValued(AalertType: iso_21090_datatypesIntf.ICD; Aactive: iso_21090_datatypesIntf.IBL; AspecificAlert: iso_21090_datatypesIntf.ICD; AreportedBy: iso_21090_datatypesIntf.ICD; ArecordedDate: iso_21090_datatypesIntf.ITS);
begin
  inherited Create;
  FalertType:= AalertType;
  Factive:= Aactive;
  FspecificAlert:= AspecificAlert;
  FreportedBy:= AreportedBy;
  FrecordedDate:= ArecordedDate;
end;

function TAlert.GetInstanceType: IRTTIClass;
begin
  Result := Class_Alert;
end;

function TAlert.GetalertType: iso_21090_datatypesIntf.ICD;
begin
  Result := FalertType;
end;

function TAlert.Getactive: iso_21090_datatypesIntf.IBL;
begin
  Result := Factive;
end;

function TAlert.GetspecificAlert: iso_21090_datatypesIntf.ICD;
begin
  Result := FspecificAlert;
end;

function TAlert.GetreportedBy: iso_21090_datatypesIntf.ICD;
begin
  Result := FreportedBy;
end;

function TAlert.GetrecordedDate: iso_21090_datatypesIntf.ITS;
begin
  Result := FrecordedDate;
end;

procedure TAlert.SetalertType(Value: iso_21090_datatypesIntf.ICD);
begin
  FalertType := Value;
end;

procedure TAlert.Setactive(Value: iso_21090_datatypesIntf.IBL);
begin
  Factive := Value;
end;

procedure TAlert.SetspecificAlert(Value: iso_21090_datatypesIntf.ICD);
begin
  FspecificAlert := Value;
end;

procedure TAlert.SetreportedBy(Value: iso_21090_datatypesIntf.ICD);
begin
  FreportedBy := Value;
end;

procedure TAlert.SetrecordedDate(Value: iso_21090_datatypesIntf.ITS);
begin
  FrecordedDate := Value;
end;

{ TAllergy }

constructor TAllergy.Create;
begin
  inherited;
end;

constructor TAllergy.CreateValued(AallergenType: iso_21090_datatypesIntf.ICD; AallergenCode: iso_21090_datatypesIntf.ICD; AallergySeverity: iso_21090_datatypesIntf.ICD; AallergyReaction: iso_21090_datatypesIntf.ICD; AidentificationDate: iso_21090_datatypesIntf.ITS);
begin
  inherited Create;
  FallergenType:= AallergenType;
  FallergenCode:= AallergenCode;
  FallergySeverity:= AallergySeverity;
  FallergyReaction:= AallergyReaction;
  FidentificationDate:= AidentificationDate;
end;

function TAllergy.GetInstanceType: IRTTIClass;
begin
  Result := Class_Allergy;
end;

function TAllergy.GetallergenType: iso_21090_datatypesIntf.ICD;
begin
  Result := FallergenType;
end;

function TAllergy.GetallergenCode: iso_21090_datatypesIntf.ICD;
begin
  Result := FallergenCode;
end;

function TAllergy.GetallergySeverity: iso_21090_datatypesIntf.ICD;
begin
  Result := FallergySeverity;
end;

function TAllergy.GetallergyReaction: iso_21090_datatypesIntf.ICD;
begin
  Result := FallergyReaction;
end;

function TAllergy.GetidentificationDate: iso_21090_datatypesIntf.ITS;
begin
  Result := FidentificationDate;
end;

procedure TAllergy.SetallergenType(Value: iso_21090_datatypesIntf.ICD);
begin
  FallergenType := Value;
end;

procedure TAllergy.SetallergenCode(Value: iso_21090_datatypesIntf.ICD);
begin
  FallergenCode := Value;
end;

procedure TAllergy.SetallergySeverity(Value: iso_21090_datatypesIntf.ICD);
begin
  FallergySeverity := Value;
end;

procedure TAllergy.SetallergyReaction(Value: iso_21090_datatypesIntf.ICD);
begin
  FallergyReaction := Value;
end;

procedure TAllergy.SetidentificationDate(Value: iso_21090_datatypesIntf.ITS);
begin
  FidentificationDate := Value;
end;

{ TAppointment }

constructor TAppointment.Create;
begin
  inherited;
end;

constructor TAppointment.CreateValued(AappointmentID: iso_21090_datatypesIntf.III; AappointmentDate: iso_21090_datatypesIntf.ITS; AserviceCode: iso_21090_datatypesIntf.ICD; AappointmentDuration: iso_21090_datatypesIntf.IPQ; AproviderID: IProvider; AfillerStatusCode: iso_21090_datatypesIntf.ICD);
begin
  inherited Create;
  FappointmentID:= AappointmentID;
  FappointmentDate:= AappointmentDate;
  FserviceCode:= AserviceCode;
  FappointmentDuration:= AappointmentDuration;
  FproviderID:= AproviderID;
  FfillerStatusCode:= AfillerStatusCode;
end;

function TAppointment.GetInstanceType: IRTTIClass;
begin
  Result := Class_Appointment;
end;

function TAppointment.GetappointmentID: iso_21090_datatypesIntf.III;
begin
  Result := FappointmentID;
end;

function TAppointment.GetappointmentDate: iso_21090_datatypesIntf.ITS;
begin
  Result := FappointmentDate;
end;

function TAppointment.GetserviceCode: iso_21090_datatypesIntf.ICD;
begin
  Result := FserviceCode;
end;

function TAppointment.GetappointmentDuration: iso_21090_datatypesIntf.IPQ;
begin
  Result := FappointmentDuration;
end;

function TAppointment.GetproviderID: IProvider;
begin
  Result := FproviderID;
end;

function TAppointment.GetfillerStatusCode: iso_21090_datatypesIntf.ICD;
begin
  Result := FfillerStatusCode;
end;

procedure TAppointment.SetappointmentID(Value: iso_21090_datatypesIntf.III);
begin
  FappointmentID := Value;
end;

procedure TAppointment.SetappointmentDate(Value: iso_21090_datatypesIntf.ITS);
begin
  FappointmentDate := Value;
end;

procedure TAppointment.SetserviceCode(Value: iso_21090_datatypesIntf.ICD);
begin
  FserviceCode := Value;
end;

procedure TAppointment.SetappointmentDuration(Value: iso_21090_datatypesIntf.IPQ);
begin
  FappointmentDuration := Value;
end;

procedure TAppointment.SetproviderID(Value: IProvider);
begin
  FproviderID := Value;
end;

procedure TAppointment.SetfillerStatusCode(Value: iso_21090_datatypesIntf.ICD);
begin
  FfillerStatusCode := Value;
end;

{ TObservation }

constructor TObservation.Create;
begin
  inherited;
end;

constructor TObservation.CreateValued(Aencounter: IEncounter; AobservationCode: iso_21090_datatypesIntf.ICD; Acomponents: ISequence_Observation_; Aidentifier: iso_21090_datatypesIntf.III; Avalue: ebOCLIntf.IOCLAny; AreferenceRange: iso_21090_datatypesIntf.IIVL_QTY; AabnormalFlag: iso_21090_datatypesIntf.ICD; AdateTime: iso_21090_datatypesIntf.ITS; AdiagnosticServiceSectionId: iso_21090_datatypesIntf.ICD; Aparent: IObservation; AprincipleResultInterpreter: IProvider; AspecimenCode: iso_21090_datatypesIntf.ICD; 
AtemplateID: ebOCLIntf.IOCLString);
begin
  inherited Create;
  Fencounter:= Aencounter;
  FobservationCode:= AobservationCode;
  Fcomponents:= Acomponents;
  Fidentifier:= Aidentifier;
  Fvalue:= Avalue;
  FreferenceRange:= AreferenceRange;
  FabnormalFlag:= AabnormalFlag;
  FdateTime:= AdateTime;
  FdiagnosticServiceSectionId:= AdiagnosticServiceSectionId;
  Fparent:= Aparent;
  FprincipleResultInterpreter:= AprincipleResultInterpreter;
  FspecimenCode:= AspecimenCode;
  FtemplateID:= AtemplateID;
end;

function TObservation.GetInstanceType: IRTTIClass;
begin
  Result := Class_Observation;
end;

function TObservation.Getencounter: IEncounter;
begin
  Result := Fencounter;
end;

function TObservation.GetobservationCode: iso_21090_datatypesIntf.ICD;
begin
  Result := FobservationCode;
end;

function TObservation.Getcomponents: ISequence_Observation_;
begin
  Result := Fcomponents;
end;

function TObservation.Getidentifier: iso_21090_datatypesIntf.III;
begin
  Result := Fidentifier;
end;

function TObservation.Getvalue: ebOCLIntf.IOCLAny;
begin
  Result := Fvalue;
end;

function TObservation.GetreferenceRange: iso_21090_datatypesIntf.IIVL_QTY;
begin
  Result := FreferenceRange;
end;

function TObservation.GetabnormalFlag: iso_21090_datatypesIntf.ICD;
begin
  Result := FabnormalFlag;
end;

function TObservation.GetdateTime: iso_21090_datatypesIntf.ITS;
begin
  Result := FdateTime;
end;

function TObservation.GetdiagnosticServiceSectionId: iso_21090_datatypesIntf.ICD;
begin
  Result := FdiagnosticServiceSectionId;
end;

function TObservation.Getparent: IObservation;
begin
  Result := Fparent;
end;

function TObservation.GetprincipleResultInterpreter: IProvider;
begin
  Result := FprincipleResultInterpreter;
end;

function TObservation.GetspecimenCode: iso_21090_datatypesIntf.ICD;
begin
  Result := FspecimenCode;
end;

function TObservation.GettemplateID: ebOCLIntf.IOCLString;
begin
  Result := FtemplateID;
end;

procedure TObservation.Setencounter(Value: IEncounter);
begin
  Fencounter := Value;
end;

procedure TObservation.SetobservationCode(Value: iso_21090_datatypesIntf.ICD);
begin
  FobservationCode := Value;
end;

procedure TObservation.Setcomponents(Value: ISequence_Observation_);
begin
  Fcomponents := Value;
end;

procedure TObservation.Setidentifier(Value: iso_21090_datatypesIntf.III);
begin
  Fidentifier := Value;
end;

procedure TObservation.Setvalue(Value: ebOCLIntf.IOCLAny);
begin
  Fvalue := Value;
end;

procedure TObservation.SetreferenceRange(Value: iso_21090_datatypesIntf.IIVL_QTY);
begin
  FreferenceRange := Value;
end;

procedure TObservation.SetabnormalFlag(Value: iso_21090_datatypesIntf.ICD);
begin
  FabnormalFlag := Value;
end;

procedure TObservation.SetdateTime(Value: iso_21090_datatypesIntf.ITS);
begin
  FdateTime := Value;
end;

procedure TObservation.SetdiagnosticServiceSectionId(Value: iso_21090_datatypesIntf.ICD);
begin
  FdiagnosticServiceSectionId := Value;
end;

procedure TObservation.Setparent(Value: IObservation);
begin
  Fparent := Value;
end;

procedure TObservation.SetprincipleResultInterpreter(Value: IProvider);
begin
  FprincipleResultInterpreter := Value;
end;

procedure TObservation.SetspecimenCode(Value: iso_21090_datatypesIntf.ICD);
begin
  FspecimenCode := Value;
end;

procedure TObservation.SettemplateID(Value: ebOCLIntf.IOCLString);
begin
  FtemplateID := Value;
end;

function TObservation.findObservationByID(ArchetypeSubID: ebOCLIntf.IOCLString): IObservation;
begin
  // TODO - TObservation.findObservationByID
end;

{ TClinicalGenomicChoice }

constructor TClinicalGenomicChoice.Create;
begin
  inherited;
end;

constructor TClinicalGenomicChoice.CreateValued(AclinicalObservation: iso_21090_datatypesIntf.ICD; AnegationIndicator: iso_21090_datatypesIntf.IBL; AcauseOfDeath: iso_21090_datatypesIntf.IBL; AdataEstimatedAge: iso_21090_datatypesIntf.IREAL; AgeneticLoci: iso_21090_datatypesIntf.ISequence_ST_);
begin
  inherited Create;
  FclinicalObservation:= AclinicalObservation;
  FnegationIndicator:= AnegationIndicator;
  FcauseOfDeath:= AcauseOfDeath;
  FdataEstimatedAge:= AdataEstimatedAge;
  FgeneticLoci:= AgeneticLoci;
end;

function TClinicalGenomicChoice.GetInstanceType: IRTTIClass;
begin
  Result := Class_ClinicalGenomicChoice;
end;

function TClinicalGenomicChoice.GetclinicalObservation: iso_21090_datatypesIntf.ICD;
begin
  Result := FclinicalObservation;
end;

function TClinicalGenomicChoice.GetnegationIndicator: iso_21090_datatypesIntf.IBL;
begin
  Result := FnegationIndicator;
end;

function TClinicalGenomicChoice.GetcauseOfDeath: iso_21090_datatypesIntf.IBL;
begin
  Result := FcauseOfDeath;
end;

function TClinicalGenomicChoice.GetdataEstimatedAge: iso_21090_datatypesIntf.IREAL;
begin
  Result := FdataEstimatedAge;
end;

function TClinicalGenomicChoice.GetgeneticLoci: iso_21090_datatypesIntf.ISequence_ST_;
begin
  Result := FgeneticLoci;
end;

procedure TClinicalGenomicChoice.SetclinicalObservation(Value: iso_21090_datatypesIntf.ICD);
begin
  FclinicalObservation := Value;
end;

procedure TClinicalGenomicChoice.SetnegationIndicator(Value: iso_21090_datatypesIntf.IBL);
begin
  FnegationIndicator := Value;
end;

procedure TClinicalGenomicChoice.SetcauseOfDeath(Value: iso_21090_datatypesIntf.IBL);
begin
  FcauseOfDeath := Value;
end;

procedure TClinicalGenomicChoice.SetdataEstimatedAge(Value: iso_21090_datatypesIntf.IREAL);
begin
  FdataEstimatedAge := Value;
end;

procedure TClinicalGenomicChoice.SetgeneticLoci(Value: iso_21090_datatypesIntf.ISequence_ST_);
begin
  FgeneticLoci := Value;
end;

{ TEncounter }

constructor TEncounter.Create;
begin
  inherited;
end;

constructor TEncounter.CreateValued(AvisitID: iso_21090_datatypesIntf.III; ApatientClass: iso_21090_datatypesIntf.ICD; AadmitDate: iso_21090_datatypesIntf.ITS; AdischargeDate: iso_21090_datatypesIntf.ITS);
begin
  inherited Create;
  FvisitID:= AvisitID;
  FpatientClass:= ApatientClass;
  FadmitDate:= AadmitDate;
  FdischargeDate:= AdischargeDate;
end;

function TEncounter.GetInstanceType: IRTTIClass;
begin
  Result := Class_Encounter;
end;

function TEncounter.GetvisitID: iso_21090_datatypesIntf.III;
begin
  Result := FvisitID;
end;

function TEncounter.GetpatientClass: iso_21090_datatypesIntf.ICD;
begin
  Result := FpatientClass;
end;

function TEncounter.GetadmitDate: iso_21090_datatypesIntf.ITS;
begin
  Result := FadmitDate;
end;

function TEncounter.GetdischargeDate: iso_21090_datatypesIntf.ITS;
begin
  Result := FdischargeDate;
end;

procedure TEncounter.SetvisitID(Value: iso_21090_datatypesIntf.III);
begin
  FvisitID := Value;
end;

procedure TEncounter.SetpatientClass(Value: iso_21090_datatypesIntf.ICD);
begin
  FpatientClass := Value;
end;

procedure TEncounter.SetadmitDate(Value: iso_21090_datatypesIntf.ITS);
begin
  FadmitDate := Value;
end;

procedure TEncounter.SetdischargeDate(Value: iso_21090_datatypesIntf.ITS);
begin
  FdischargeDate := Value;
end;

{ TExerciseHistory }

constructor TExerciseHistory.Create;
begin
  inherited;
end;

constructor TExerciseHistory.CreateValued(AcurrentlyExercising: iso_21090_datatypesIntf.ICD; AexerciseType: iso_21090_datatypesIntf.ICD; AtimeSpentExercising: iso_21090_datatypesIntf.IPQ);
begin
  inherited Create;
  FcurrentlyExercising:= AcurrentlyExercising;
  FexerciseType:= AexerciseType;
  FtimeSpentExercising:= AtimeSpentExercising;
end;

function TExerciseHistory.GetInstanceType: IRTTIClass;
begin
  Result := Class_ExerciseHistory;
end;

function TExerciseHistory.GetcurrentlyExercising: iso_21090_datatypesIntf.ICD;
begin
  Result := FcurrentlyExercising;
end;

function TExerciseHistory.GetexerciseType: iso_21090_datatypesIntf.ICD;
begin
  Result := FexerciseType;
end;

function TExerciseHistory.GettimeSpentExercising: iso_21090_datatypesIntf.IPQ;
begin
  Result := FtimeSpentExercising;
end;

procedure TExerciseHistory.SetcurrentlyExercising(Value: iso_21090_datatypesIntf.ICD);
begin
  FcurrentlyExercising := Value;
end;

procedure TExerciseHistory.SetexerciseType(Value: iso_21090_datatypesIntf.ICD);
begin
  FexerciseType := Value;
end;

procedure TExerciseHistory.SettimeSpentExercising(Value: iso_21090_datatypesIntf.IPQ);
begin
  FtimeSpentExercising := Value;
end;

{ TFamilyHistory }

constructor TFamilyHistory.Create;
begin
  inherited;
end;

constructor TFamilyHistory.CreateValued(ApatientsFamilyTreeID: iso_21090_datatypesIntf.III; AnaturalMotherID: iso_21090_datatypesIntf.III; AnaturalFatherID: iso_21090_datatypesIntf.III; Arelatives: ISequence_Relative_; AgeneticRisks: ISequence_PedigreeAnalysisResults_);
begin
  inherited Create;
  FpatientsFamilyTreeID:= ApatientsFamilyTreeID;
  FnaturalMotherID:= AnaturalMotherID;
  FnaturalFatherID:= AnaturalFatherID;
  Frelatives:= Arelatives;
  FgeneticRisks:= AgeneticRisks;
end;

function TFamilyHistory.GetInstanceType: IRTTIClass;
begin
  Result := Class_FamilyHistory;
end;

function TFamilyHistory.GetpatientsFamilyTreeID: iso_21090_datatypesIntf.III;
begin
  Result := FpatientsFamilyTreeID;
end;

function TFamilyHistory.GetnaturalMotherID: iso_21090_datatypesIntf.III;
begin
  Result := FnaturalMotherID;
end;

function TFamilyHistory.GetnaturalFatherID: iso_21090_datatypesIntf.III;
begin
  Result := FnaturalFatherID;
end;

function TFamilyHistory.Getrelatives: ISequence_Relative_;
begin
  Result := Frelatives;
end;

function TFamilyHistory.GetgeneticRisks: ISequence_PedigreeAnalysisResults_;
begin
  Result := FgeneticRisks;
end;

procedure TFamilyHistory.SetpatientsFamilyTreeID(Value: iso_21090_datatypesIntf.III);
begin
  FpatientsFamilyTreeID := Value;
end;

procedure TFamilyHistory.SetnaturalMotherID(Value: iso_21090_datatypesIntf.III);
begin
  FnaturalMotherID := Value;
end;

procedure TFamilyHistory.SetnaturalFatherID(Value: iso_21090_datatypesIntf.III);
begin
  FnaturalFatherID := Value;
end;

procedure TFamilyHistory.Setrelatives(Value: ISequence_Relative_);
begin
  Frelatives := Value;
end;

procedure TFamilyHistory.SetgeneticRisks(Value: ISequence_PedigreeAnalysisResults_);
begin
  FgeneticRisks := Value;
end;

{ THistoryOfPastIllness }

constructor THistoryOfPastIllness.Create;
begin
  inherited;
end;

constructor THistoryOfPastIllness.CreateValued(ApastIllness: iso_21090_datatypesIntf.ICD; AtemporalContext: iso_21090_datatypesIntf.ICD; AillnessDates: iso_21090_datatypesIntf.IIVL_TS; AnotesOnIllness: iso_21090_datatypesIntf.IST);
begin
  inherited Create;
  FpastIllness:= ApastIllness;
  FtemporalContext:= AtemporalContext;
  FillnessDates:= AillnessDates;
  FnotesOnIllness:= AnotesOnIllness;
end;

function THistoryOfPastIllness.GetInstanceType: IRTTIClass;
begin
  Result := Class_HistoryOfPastIllness;
end;

function THistoryOfPastIllness.GetpastIllness: iso_21090_datatypesIntf.ICD;
begin
  Result := FpastIllness;
end;

function THistoryOfPastIllness.GettemporalContext: iso_21090_datatypesIntf.ICD;
begin
  Result := FtemporalContext;
end;

function THistoryOfPastIllness.GetillnessDates: iso_21090_datatypesIntf.IIVL_TS;
begin
  Result := FillnessDates;
end;

function THistoryOfPastIllness.GetnotesOnIllness: iso_21090_datatypesIntf.IST;
begin
  Result := FnotesOnIllness;
end;

procedure THistoryOfPastIllness.SetpastIllness(Value: iso_21090_datatypesIntf.ICD);
begin
  FpastIllness := Value;
end;

procedure THistoryOfPastIllness.SettemporalContext(Value: iso_21090_datatypesIntf.ICD);
begin
  FtemporalContext := Value;
end;

procedure THistoryOfPastIllness.SetillnessDates(Value: iso_21090_datatypesIntf.IIVL_TS);
begin
  FillnessDates := Value;
end;

procedure THistoryOfPastIllness.SetnotesOnIllness(Value: iso_21090_datatypesIntf.IST);
begin
  FnotesOnIllness := Value;
end;

{ THistoryOfPresentingComplaint }

constructor THistoryOfPresentingComplaint.Create;
begin
  inherited;
end;

constructor THistoryOfPresentingComplaint.CreateValued(AchiefComplaint: iso_21090_datatypesIntf.ICD; AdateOfOnset: iso_21090_datatypesIntf.ITS; Anotes: iso_21090_datatypesIntf.IST);
begin
  inherited Create;
  FchiefComplaint:= AchiefComplaint;
  FdateOfOnset:= AdateOfOnset;
  Fnotes:= Anotes;
end;

function THistoryOfPresentingComplaint.GetInstanceType: IRTTIClass;
begin
  Result := Class_HistoryOfPresentingComplaint;
end;

function THistoryOfPresentingComplaint.GetchiefComplaint: iso_21090_datatypesIntf.ICD;
begin
  Result := FchiefComplaint;
end;

function THistoryOfPresentingComplaint.GetdateOfOnset: iso_21090_datatypesIntf.ITS;
begin
  Result := FdateOfOnset;
end;

function THistoryOfPresentingComplaint.Getnotes: iso_21090_datatypesIntf.IST;
begin
  Result := Fnotes;
end;

procedure THistoryOfPresentingComplaint.SetchiefComplaint(Value: iso_21090_datatypesIntf.ICD);
begin
  FchiefComplaint := Value;
end;

procedure THistoryOfPresentingComplaint.SetdateOfOnset(Value: iso_21090_datatypesIntf.ITS);
begin
  FdateOfOnset := Value;
end;

procedure THistoryOfPresentingComplaint.Setnotes(Value: iso_21090_datatypesIntf.IST);
begin
  Fnotes := Value;
end;

{ TImmunization }

constructor TImmunization.Create;
begin
  inherited;
end;

constructor TImmunization.CreateValued(AvaccineType: iso_21090_datatypesIntf.ICD; AvaccinationDate: iso_21090_datatypesIntf.ITS; Amanufacturer: iso_21090_datatypesIntf.IST; AlotNumber: iso_21090_datatypesIntf.IST; Aroute: iso_21090_datatypesIntf.ICD; AsequenceNumber: iso_21090_datatypesIntf.IINT; AvaccinatedAt: iso_21090_datatypesIntf.ICD; AvaccineAdverseEvent: iso_21090_datatypesIntf.IBL; AvaccineAdverseEventOutcome: iso_21090_datatypesIntf.IST);
begin
  inherited Create;
  FvaccineType:= AvaccineType;
  FvaccinationDate:= AvaccinationDate;
  Fmanufacturer:= Amanufacturer;
  FlotNumber:= AlotNumber;
  Froute:= Aroute;
  FsequenceNumber:= AsequenceNumber;
  FvaccinatedAt:= AvaccinatedAt;
  FvaccineAdverseEvent:= AvaccineAdverseEvent;
  FvaccineAdverseEventOutcome:= AvaccineAdverseEventOutcome;
end;

function TImmunization.GetInstanceType: IRTTIClass;
begin
  Result := Class_Immunization;
end;

function TImmunization.GetvaccineType: iso_21090_datatypesIntf.ICD;
begin
  Result := FvaccineType;
end;

function TImmunization.GetvaccinationDate: iso_21090_datatypesIntf.ITS;
begin
  Result := FvaccinationDate;
end;

function TImmunization.Getmanufacturer: iso_21090_datatypesIntf.IST;
begin
  Result := Fmanufacturer;
end;

function TImmunization.GetlotNumber: iso_21090_datatypesIntf.IST;
begin
  Result := FlotNumber;
end;

function TImmunization.Getroute: iso_21090_datatypesIntf.ICD;
begin
  Result := Froute;
end;

function TImmunization.GetsequenceNumber: iso_21090_datatypesIntf.IINT;
begin
  Result := FsequenceNumber;
end;

function TImmunization.GetvaccinatedAt: iso_21090_datatypesIntf.ICD;
begin
  Result := FvaccinatedAt;
end;

function TImmunization.GetvaccineAdverseEvent: iso_21090_datatypesIntf.IBL;
begin
  Result := FvaccineAdverseEvent;
end;

function TImmunization.GetvaccineAdverseEventOutcome: iso_21090_datatypesIntf.IST;
begin
  Result := FvaccineAdverseEventOutcome;
end;

procedure TImmunization.SetvaccineType(Value: iso_21090_datatypesIntf.ICD);
begin
  FvaccineType := Value;
end;

procedure TImmunization.SetvaccinationDate(Value: iso_21090_datatypesIntf.ITS);
begin
  FvaccinationDate := Value;
end;

procedure TImmunization.Setmanufacturer(Value: iso_21090_datatypesIntf.IST);
begin
  Fmanufacturer := Value;
end;

procedure TImmunization.SetlotNumber(Value: iso_21090_datatypesIntf.IST);
begin
  FlotNumber := Value;
end;

procedure TImmunization.Setroute(Value: iso_21090_datatypesIntf.ICD);
begin
  Froute := Value;
end;

procedure TImmunization.SetsequenceNumber(Value: iso_21090_datatypesIntf.IINT);
begin
  FsequenceNumber := Value;
end;

procedure TImmunization.SetvaccinatedAt(Value: iso_21090_datatypesIntf.ICD);
begin
  FvaccinatedAt := Value;
end;

procedure TImmunization.SetvaccineAdverseEvent(Value: iso_21090_datatypesIntf.IBL);
begin
  FvaccineAdverseEvent := Value;
end;

procedure TImmunization.SetvaccineAdverseEventOutcome(Value: iso_21090_datatypesIntf.IST);
begin
  FvaccineAdverseEventOutcome := Value;
end;

{ TInfrastructureRoot }

constructor TInfrastructureRoot.Create;
begin
  inherited;
end;

constructor TInfrastructureRoot.CreateValued(AsinglePatient: ISinglePatient);
begin
  inherited Create;
  FsinglePatient:= AsinglePatient;
end;

function TInfrastructureRoot.GetInstanceType: IRTTIClass;
begin
  Result := Class_InfrastructureRoot;
end;

function TInfrastructureRoot.GetsinglePatient: ISinglePatient;
begin
  Result := FsinglePatient;
end;

procedure TInfrastructureRoot.SetsinglePatient(Value: ISinglePatient);
begin
  FsinglePatient := Value;
end;

{ TInputParameters }

constructor TInputParameters.Create;
begin
  inherited;
end;

constructor TInputParameters.CreateValued(AgeneticAlgorithmUsed: iso_21090_datatypesIntf.ICD; Asensitivity: iso_21090_datatypesIntf.IPQ);
begin
  inherited Create;
  FgeneticAlgorithmUsed:= AgeneticAlgorithmUsed;
  Fsensitivity:= Asensitivity;
end;

function TInputParameters.GetInstanceType: IRTTIClass;
begin
  Result := Class_InputParameters;
end;

function TInputParameters.GetgeneticAlgorithmUsed: iso_21090_datatypesIntf.ICD;
begin
  Result := FgeneticAlgorithmUsed;
end;

function TInputParameters.Getsensitivity: iso_21090_datatypesIntf.IPQ;
begin
  Result := Fsensitivity;
end;

procedure TInputParameters.SetgeneticAlgorithmUsed(Value: iso_21090_datatypesIntf.ICD);
begin
  FgeneticAlgorithmUsed := Value;
end;

procedure TInputParameters.Setsensitivity(Value: iso_21090_datatypesIntf.IPQ);
begin
  Fsensitivity := Value;
end;

{ TLabOrder }

constructor TLabOrder.Create;
begin
  inherited;
end;

constructor TLabOrder.CreateValued(AorderCode: iso_21090_datatypesIntf.ICD; AfillerOrderID: iso_21090_datatypesIntf.III; AplacerOrderID: iso_21090_datatypesIntf.III; AorderGroupID: iso_21090_datatypesIntf.III; AorderedBy: IProvider; AorderedDate: iso_21090_datatypesIntf.ITS; AeffectiveDate: iso_21090_datatypesIntf.ITS);
begin
  inherited Create;
  ForderCode:= AorderCode;
  FfillerOrderID:= AfillerOrderID;
  FplacerOrderID:= AplacerOrderID;
  ForderGroupID:= AorderGroupID;
  ForderedBy:= AorderedBy;
  ForderedDate:= AorderedDate;
  FeffectiveDate:= AeffectiveDate;
end;

function TLabOrder.GetInstanceType: IRTTIClass;
begin
  Result := Class_LabOrder;
end;

function TLabOrder.GetorderCode: iso_21090_datatypesIntf.ICD;
begin
  Result := ForderCode;
end;

function TLabOrder.GetfillerOrderID: iso_21090_datatypesIntf.III;
begin
  Result := FfillerOrderID;
end;

function TLabOrder.GetplacerOrderID: iso_21090_datatypesIntf.III;
begin
  Result := FplacerOrderID;
end;

function TLabOrder.GetorderGroupID: iso_21090_datatypesIntf.III;
begin
  Result := ForderGroupID;
end;

function TLabOrder.GetorderedBy: IProvider;
begin
  Result := ForderedBy;
end;

function TLabOrder.GetorderedDate: iso_21090_datatypesIntf.ITS;
begin
  Result := ForderedDate;
end;

function TLabOrder.GeteffectiveDate: iso_21090_datatypesIntf.ITS;
begin
  Result := FeffectiveDate;
end;

procedure TLabOrder.SetorderCode(Value: iso_21090_datatypesIntf.ICD);
begin
  ForderCode := Value;
end;

procedure TLabOrder.SetfillerOrderID(Value: iso_21090_datatypesIntf.III);
begin
  FfillerOrderID := Value;
end;

procedure TLabOrder.SetplacerOrderID(Value: iso_21090_datatypesIntf.III);
begin
  FplacerOrderID := Value;
end;

procedure TLabOrder.SetorderGroupID(Value: iso_21090_datatypesIntf.III);
begin
  ForderGroupID := Value;
end;

procedure TLabOrder.SetorderedBy(Value: IProvider);
begin
  ForderedBy := Value;
end;

procedure TLabOrder.SetorderedDate(Value: iso_21090_datatypesIntf.ITS);
begin
  ForderedDate := Value;
end;

procedure TLabOrder.SeteffectiveDate(Value: iso_21090_datatypesIntf.ITS);
begin
  FeffectiveDate := Value;
end;

{ TMedication }

constructor TMedication.Create;
begin
  inherited;
end;

constructor TMedication.CreateValued(AmedicationCode: iso_21090_datatypesIntf.ICD; AmedicationForm: iso_21090_datatypesIntf.ICD; AmedicationStrength: iso_21090_datatypesIntf.IPQ; AmedicationRoute: iso_21090_datatypesIntf.ICD; AdosingSig: iso_21090_datatypesIntf.ICD; ArequestedGiveRate: iso_21090_datatypesIntf.IPQ; AmedicationStartDate: iso_21090_datatypesIntf.ITS; AmedicationStopdate: iso_21090_datatypesIntf.ITS; AtotalDailyDose: iso_21090_datatypesIntf.IPQ; AreasonForCessation: iso_21090_datatypesIntf.ICD; 
Aindication: iso_21090_datatypesIntf.ICD; AreplacedBy: iso_21090_datatypesIntf.ICD);
begin
  inherited Create;
  FmedicationCode:= AmedicationCode;
  FmedicationForm:= AmedicationForm;
  FmedicationStrength:= AmedicationStrength;
  FmedicationRoute:= AmedicationRoute;
  FdosingSig:= AdosingSig;
  FrequestedGiveRate:= ArequestedGiveRate;
  FmedicationStartDate:= AmedicationStartDate;
  FmedicationStopdate:= AmedicationStopdate;
  FtotalDailyDose:= AtotalDailyDose;
  FreasonForCessation:= AreasonForCessation;
  Findication:= Aindication;
  FreplacedBy:= AreplacedBy;
end;

function TMedication.GetInstanceType: IRTTIClass;
begin
  Result := Class_Medication;
end;

function TMedication.GetmedicationCode: iso_21090_datatypesIntf.ICD;
begin
  Result := FmedicationCode;
end;

function TMedication.GetmedicationForm: iso_21090_datatypesIntf.ICD;
begin
  Result := FmedicationForm;
end;

function TMedication.GetmedicationStrength: iso_21090_datatypesIntf.IPQ;
begin
  Result := FmedicationStrength;
end;

function TMedication.GetmedicationRoute: iso_21090_datatypesIntf.ICD;
begin
  Result := FmedicationRoute;
end;

function TMedication.GetdosingSig: iso_21090_datatypesIntf.ICD;
begin
  Result := FdosingSig;
end;

function TMedication.GetrequestedGiveRate: iso_21090_datatypesIntf.IPQ;
begin
  Result := FrequestedGiveRate;
end;

function TMedication.GetmedicationStartDate: iso_21090_datatypesIntf.ITS;
begin
  Result := FmedicationStartDate;
end;

function TMedication.GetmedicationStopdate: iso_21090_datatypesIntf.ITS;
begin
  Result := FmedicationStopdate;
end;

function TMedication.GettotalDailyDose: iso_21090_datatypesIntf.IPQ;
begin
  Result := FtotalDailyDose;
end;

function TMedication.GetreasonForCessation: iso_21090_datatypesIntf.ICD;
begin
  Result := FreasonForCessation;
end;

function TMedication.Getindication: iso_21090_datatypesIntf.ICD;
begin
  Result := Findication;
end;

function TMedication.GetreplacedBy: iso_21090_datatypesIntf.ICD;
begin
  Result := FreplacedBy;
end;

procedure TMedication.SetmedicationCode(Value: iso_21090_datatypesIntf.ICD);
begin
  FmedicationCode := Value;
end;

procedure TMedication.SetmedicationForm(Value: iso_21090_datatypesIntf.ICD);
begin
  FmedicationForm := Value;
end;

procedure TMedication.SetmedicationStrength(Value: iso_21090_datatypesIntf.IPQ);
begin
  FmedicationStrength := Value;
end;

procedure TMedication.SetmedicationRoute(Value: iso_21090_datatypesIntf.ICD);
begin
  FmedicationRoute := Value;
end;

procedure TMedication.SetdosingSig(Value: iso_21090_datatypesIntf.ICD);
begin
  FdosingSig := Value;
end;

procedure TMedication.SetrequestedGiveRate(Value: iso_21090_datatypesIntf.IPQ);
begin
  FrequestedGiveRate := Value;
end;

procedure TMedication.SetmedicationStartDate(Value: iso_21090_datatypesIntf.ITS);
begin
  FmedicationStartDate := Value;
end;

procedure TMedication.SetmedicationStopdate(Value: iso_21090_datatypesIntf.ITS);
begin
  FmedicationStopdate := Value;
end;

procedure TMedication.SettotalDailyDose(Value: iso_21090_datatypesIntf.IPQ);
begin
  FtotalDailyDose := Value;
end;

procedure TMedication.SetreasonForCessation(Value: iso_21090_datatypesIntf.ICD);
begin
  FreasonForCessation := Value;
end;

procedure TMedication.Setindication(Value: iso_21090_datatypesIntf.ICD);
begin
  Findication := Value;
end;

procedure TMedication.SetreplacedBy(Value: iso_21090_datatypesIntf.ICD);
begin
  FreplacedBy := Value;
end;

{ TMedications }

constructor TMedications.Create;
begin
  inherited;
end;

constructor TMedications.CreateValued(AcurrentMedications: ISequence_Medication_; AmedicationHistory: ISequence_Medication_; AmedicationOrders: ISequence_Medication_);
begin
  inherited Create;
  FcurrentMedications:= AcurrentMedications;
  FmedicationHistory:= AmedicationHistory;
  FmedicationOrders:= AmedicationOrders;
end;

function TMedications.GetInstanceType: IRTTIClass;
begin
  Result := Class_Medications;
end;

function TMedications.GetcurrentMedications: ISequence_Medication_;
begin
  Result := FcurrentMedications;
end;

function TMedications.GetmedicationHistory: ISequence_Medication_;
begin
  Result := FmedicationHistory;
end;

function TMedications.GetmedicationOrders: ISequence_Medication_;
begin
  Result := FmedicationOrders;
end;

procedure TMedications.SetcurrentMedications(Value: ISequence_Medication_);
begin
  FcurrentMedications := Value;
end;

procedure TMedications.SetmedicationHistory(Value: ISequence_Medication_);
begin
  FmedicationHistory := Value;
end;

procedure TMedications.SetmedicationOrders(Value: ISequence_Medication_);
begin
  FmedicationOrders := Value;
end;

{ TBloodPressure }

constructor TBloodPressure.Create;
begin
  inherited;
end;

constructor TBloodPressure.CreateValued(AsystolicBloodPressure: iso_21090_datatypesIntf.IPQ; AdiastolicBloodPressure: iso_21090_datatypesIntf.IPQ; ApatientPosition: iso_21090_datatypesIntf.ICD);
begin
  inherited Create;
  FsystolicBloodPressure:= AsystolicBloodPressure;
  FdiastolicBloodPressure:= AdiastolicBloodPressure;
  FpatientPosition:= ApatientPosition;
end;

function TBloodPressure.GetInstanceType: IRTTIClass;
begin
  Result := Class_BloodPressure;
end;

function TBloodPressure.GetsystolicBloodPressure: iso_21090_datatypesIntf.IPQ;
begin
  Result := FsystolicBloodPressure;
end;

function TBloodPressure.GetdiastolicBloodPressure: iso_21090_datatypesIntf.IPQ;
begin
  Result := FdiastolicBloodPressure;
end;

function TBloodPressure.GetpatientPosition: iso_21090_datatypesIntf.ICD;
begin
  Result := FpatientPosition;
end;

procedure TBloodPressure.SetsystolicBloodPressure(Value: iso_21090_datatypesIntf.IPQ);
begin
  FsystolicBloodPressure := Value;
end;

procedure TBloodPressure.SetdiastolicBloodPressure(Value: iso_21090_datatypesIntf.IPQ);
begin
  FdiastolicBloodPressure := Value;
end;

procedure TBloodPressure.SetpatientPosition(Value: iso_21090_datatypesIntf.ICD);
begin
  FpatientPosition := Value;
end;

{ TOtherSubstanceUse }

constructor TOtherSubstanceUse.Create;
begin
  inherited;
end;

constructor TOtherSubstanceUse.CreateValued(AdrugMisuseDetails: iso_21090_datatypesIntf.ISequence_CD_);
begin
  inherited Create;
  FdrugMisuseDetails:= AdrugMisuseDetails;
end;

function TOtherSubstanceUse.GetInstanceType: IRTTIClass;
begin
  Result := Class_OtherSubstanceUse;
end;

function TOtherSubstanceUse.GetdrugMisuseDetails: iso_21090_datatypesIntf.ISequence_CD_;
begin
  Result := FdrugMisuseDetails;
end;

procedure TOtherSubstanceUse.SetdrugMisuseDetails(Value: iso_21090_datatypesIntf.ISequence_CD_);
begin
  FdrugMisuseDetails := Value;
end;

{ TPatient }

constructor TPatient.Create;
begin
  inherited;
end;

constructor TPatient.CreateValued(ApatientID: iso_21090_datatypesIntf.III; ApatientName: iso_21090_datatypesIntf.IEN; Adob: iso_21090_datatypesIntf.ITS; Agender: iso_21090_datatypesIntf.ICD; Alanguage: iso_21090_datatypesIntf.ICD; Arace: iso_21090_datatypesIntf.ICD; Amedicare: iso_21090_datatypesIntf.IST; Assn: iso_21090_datatypesIntf.IST; Aaddress: iso_21090_datatypesIntf.IAD);
begin
  inherited Create;
  FpatientID:= ApatientID;
  FpatientName:= ApatientName;
  Fdob:= Adob;
  Fgender:= Agender;
  Flanguage:= Alanguage;
  Frace:= Arace;
  Fmedicare:= Amedicare;
  Fssn:= Assn;
  Faddress:= Aaddress;
end;

function TPatient.GetInstanceType: IRTTIClass;
begin
  Result := Class_Patient;
end;

function TPatient.GetpatientID: iso_21090_datatypesIntf.III;
begin
  Result := FpatientID;
end;

function TPatient.GetpatientName: iso_21090_datatypesIntf.IEN;
begin
  Result := FpatientName;
end;

function TPatient.Getdob: iso_21090_datatypesIntf.ITS;
begin
  Result := Fdob;
end;

function TPatient.Getgender: iso_21090_datatypesIntf.ICD;
begin
  Result := Fgender;
end;

function TPatient.Getlanguage: iso_21090_datatypesIntf.ICD;
begin
  Result := Flanguage;
end;

function TPatient.Getrace: iso_21090_datatypesIntf.ICD;
begin
  Result := Frace;
end;

function TPatient.Getmedicare: iso_21090_datatypesIntf.IST;
begin
  Result := Fmedicare;
end;

function TPatient.Getssn: iso_21090_datatypesIntf.IST;
begin
  Result := Fssn;
end;

function TPatient.Getaddress: iso_21090_datatypesIntf.IAD;
begin
  Result := Faddress;
end;

procedure TPatient.SetpatientID(Value: iso_21090_datatypesIntf.III);
begin
  FpatientID := Value;
end;

procedure TPatient.SetpatientName(Value: iso_21090_datatypesIntf.IEN);
begin
  FpatientName := Value;
end;

procedure TPatient.Setdob(Value: iso_21090_datatypesIntf.ITS);
begin
  Fdob := Value;
end;

procedure TPatient.Setgender(Value: iso_21090_datatypesIntf.ICD);
begin
  Fgender := Value;
end;

procedure TPatient.Setlanguage(Value: iso_21090_datatypesIntf.ICD);
begin
  Flanguage := Value;
end;

procedure TPatient.Setrace(Value: iso_21090_datatypesIntf.ICD);
begin
  Frace := Value;
end;

procedure TPatient.Setmedicare(Value: iso_21090_datatypesIntf.IST);
begin
  Fmedicare := Value;
end;

procedure TPatient.Setssn(Value: iso_21090_datatypesIntf.IST);
begin
  Fssn := Value;
end;

procedure TPatient.Setaddress(Value: iso_21090_datatypesIntf.IAD);
begin
  Faddress := Value;
end;

{ TPedigreeAnalysisResults }

constructor TPedigreeAnalysisResults.Create;
begin
  inherited;
end;

constructor TPedigreeAnalysisResults.CreateValued(AgeneticDiseaseAssessed: iso_21090_datatypesIntf.ICD; AprobabilityOfDisease: iso_21090_datatypesIntf.ISequence_PQ_; AinputParameters: IInputParameters);
begin
  inherited Create;
  FgeneticDiseaseAssessed:= AgeneticDiseaseAssessed;
  FprobabilityOfDisease:= AprobabilityOfDisease;
  FinputParameters:= AinputParameters;
end;

function TPedigreeAnalysisResults.GetInstanceType: IRTTIClass;
begin
  Result := Class_PedigreeAnalysisResults;
end;

function TPedigreeAnalysisResults.GetgeneticDiseaseAssessed: iso_21090_datatypesIntf.ICD;
begin
  Result := FgeneticDiseaseAssessed;
end;

function TPedigreeAnalysisResults.GetprobabilityOfDisease: iso_21090_datatypesIntf.ISequence_PQ_;
begin
  Result := FprobabilityOfDisease;
end;

function TPedigreeAnalysisResults.GetinputParameters: IInputParameters;
begin
  Result := FinputParameters;
end;

procedure TPedigreeAnalysisResults.SetgeneticDiseaseAssessed(Value: iso_21090_datatypesIntf.ICD);
begin
  FgeneticDiseaseAssessed := Value;
end;

procedure TPedigreeAnalysisResults.SetprobabilityOfDisease(Value: iso_21090_datatypesIntf.ISequence_PQ_);
begin
  FprobabilityOfDisease := Value;
end;

procedure TPedigreeAnalysisResults.SetinputParameters(Value: IInputParameters);
begin
  FinputParameters := Value;
end;

{ TPregnancyHistory }

constructor TPregnancyHistory.Create;
begin
  inherited;
end;

constructor TPregnancyHistory.CreateValued(Agravida: iso_21090_datatypesIntf.IINT; Aparity: iso_21090_datatypesIntf.IINT; Amiscarriages: iso_21090_datatypesIntf.IINT; Aterminations: iso_21090_datatypesIntf.IINT);
begin
  inherited Create;
  Fgravida:= Agravida;
  Fparity:= Aparity;
  Fmiscarriages:= Amiscarriages;
  Fterminations:= Aterminations;
end;

function TPregnancyHistory.GetInstanceType: IRTTIClass;
begin
  Result := Class_PregnancyHistory;
end;

function TPregnancyHistory.Getgravida: iso_21090_datatypesIntf.IINT;
begin
  Result := Fgravida;
end;

function TPregnancyHistory.Getparity: iso_21090_datatypesIntf.IINT;
begin
  Result := Fparity;
end;

function TPregnancyHistory.Getmiscarriages: iso_21090_datatypesIntf.IINT;
begin
  Result := Fmiscarriages;
end;

function TPregnancyHistory.Getterminations: iso_21090_datatypesIntf.IINT;
begin
  Result := Fterminations;
end;

procedure TPregnancyHistory.Setgravida(Value: iso_21090_datatypesIntf.IINT);
begin
  Fgravida := Value;
end;

procedure TPregnancyHistory.Setparity(Value: iso_21090_datatypesIntf.IINT);
begin
  Fparity := Value;
end;

procedure TPregnancyHistory.Setmiscarriages(Value: iso_21090_datatypesIntf.IINT);
begin
  Fmiscarriages := Value;
end;

procedure TPregnancyHistory.Setterminations(Value: iso_21090_datatypesIntf.IINT);
begin
  Fterminations := Value;
end;

{ TProblem }

constructor TProblem.Create;
begin
  inherited;
end;

constructor TProblem.CreateValued(AsubjectRelationshipContext: iso_21090_datatypesIntf.ICD; AtemporalContext: iso_21090_datatypesIntf.ICD; AfindingContext: iso_21090_datatypesIntf.ICD; AactiveProblemCode: iso_21090_datatypesIntf.ICD; AeffectiveDate: iso_21090_datatypesIntf.IIVL_TS; AproblemListPriority: iso_21090_datatypesIntf.IREAL; AproblemClassification: iso_21090_datatypesIntf.ICD; AproblemManagementDiscipline: iso_21090_datatypesIntf.ICD);
begin
  inherited Create;
  FsubjectRelationshipContext:= AsubjectRelationshipContext;
  FtemporalContext:= AtemporalContext;
  FfindingContext:= AfindingContext;
  FactiveProblemCode:= AactiveProblemCode;
  FeffectiveDate:= AeffectiveDate;
  FproblemListPriority:= AproblemListPriority;
  FproblemClassification:= AproblemClassification;
  FproblemManagementDiscipline:= AproblemManagementDiscipline;
end;

function TProblem.GetInstanceType: IRTTIClass;
begin
  Result := Class_Problem;
end;

function TProblem.GetsubjectRelationshipContext: iso_21090_datatypesIntf.ICD;
begin
  Result := FsubjectRelationshipContext;
end;

function TProblem.GettemporalContext: iso_21090_datatypesIntf.ICD;
begin
  Result := FtemporalContext;
end;

function TProblem.GetfindingContext: iso_21090_datatypesIntf.ICD;
begin
  Result := FfindingContext;
end;

function TProblem.GetactiveProblemCode: iso_21090_datatypesIntf.ICD;
begin
  Result := FactiveProblemCode;
end;

function TProblem.GeteffectiveDate: iso_21090_datatypesIntf.IIVL_TS;
begin
  Result := FeffectiveDate;
end;

function TProblem.GetproblemListPriority: iso_21090_datatypesIntf.IREAL;
begin
  Result := FproblemListPriority;
end;

function TProblem.GetproblemClassification: iso_21090_datatypesIntf.ICD;
begin
  Result := FproblemClassification;
end;

function TProblem.GetproblemManagementDiscipline: iso_21090_datatypesIntf.ICD;
begin
  Result := FproblemManagementDiscipline;
end;

procedure TProblem.SetsubjectRelationshipContext(Value: iso_21090_datatypesIntf.ICD);
begin
  FsubjectRelationshipContext := Value;
end;

procedure TProblem.SettemporalContext(Value: iso_21090_datatypesIntf.ICD);
begin
  FtemporalContext := Value;
end;

procedure TProblem.SetfindingContext(Value: iso_21090_datatypesIntf.ICD);
begin
  FfindingContext := Value;
end;

procedure TProblem.SetactiveProblemCode(Value: iso_21090_datatypesIntf.ICD);
begin
  FactiveProblemCode := Value;
end;

procedure TProblem.SeteffectiveDate(Value: iso_21090_datatypesIntf.IIVL_TS);
begin
  FeffectiveDate := Value;
end;

procedure TProblem.SetproblemListPriority(Value: iso_21090_datatypesIntf.IREAL);
begin
  FproblemListPriority := Value;
end;

procedure TProblem.SetproblemClassification(Value: iso_21090_datatypesIntf.ICD);
begin
  FproblemClassification := Value;
end;

procedure TProblem.SetproblemManagementDiscipline(Value: iso_21090_datatypesIntf.ICD);
begin
  FproblemManagementDiscipline := Value;
end;

{ TProcedure }

constructor TProcedure.Create;
begin
  inherited;
end;

constructor TProcedure.CreateValued(AprocedurePerformed: iso_21090_datatypesIntf.ICD; AprocedureDate: iso_21090_datatypesIntf.ITS; AnotesOnProcedure: iso_21090_datatypesIntf.IST);
begin
  inherited Create;
  FprocedurePerformed:= AprocedurePerformed;
  FprocedureDate:= AprocedureDate;
  FnotesOnProcedure:= AnotesOnProcedure;
end;

function TProcedure.GetInstanceType: IRTTIClass;
begin
  Result := Class_Procedure;
end;

function TProcedure.GetprocedurePerformed: iso_21090_datatypesIntf.ICD;
begin
  Result := FprocedurePerformed;
end;

function TProcedure.GetprocedureDate: iso_21090_datatypesIntf.ITS;
begin
  Result := FprocedureDate;
end;

function TProcedure.GetnotesOnProcedure: iso_21090_datatypesIntf.IST;
begin
  Result := FnotesOnProcedure;
end;

procedure TProcedure.SetprocedurePerformed(Value: iso_21090_datatypesIntf.ICD);
begin
  FprocedurePerformed := Value;
end;

procedure TProcedure.SetprocedureDate(Value: iso_21090_datatypesIntf.ITS);
begin
  FprocedureDate := Value;
end;

procedure TProcedure.SetnotesOnProcedure(Value: iso_21090_datatypesIntf.IST);
begin
  FnotesOnProcedure := Value;
end;

{ TProvider }

constructor TProvider.Create;
begin
  inherited;
end;

constructor TProvider.CreateValued(AproviderName: iso_21090_datatypesIntf.IEN; AproviderID: iso_21090_datatypesIntf.III; AproviderSpeciality: iso_21090_datatypesIntf.ICD);
begin
  inherited Create;
  FproviderName:= AproviderName;
  FproviderID:= AproviderID;
  FproviderSpeciality:= AproviderSpeciality;
end;

function TProvider.GetInstanceType: IRTTIClass;
begin
  Result := Class_Provider;
end;

function TProvider.GetproviderName: iso_21090_datatypesIntf.IEN;
begin
  Result := FproviderName;
end;

function TProvider.GetproviderID: iso_21090_datatypesIntf.III;
begin
  Result := FproviderID;
end;

function TProvider.GetproviderSpeciality: iso_21090_datatypesIntf.ICD;
begin
  Result := FproviderSpeciality;
end;

procedure TProvider.SetproviderName(Value: iso_21090_datatypesIntf.IEN);
begin
  FproviderName := Value;
end;

procedure TProvider.SetproviderID(Value: iso_21090_datatypesIntf.III);
begin
  FproviderID := Value;
end;

procedure TProvider.SetproviderSpeciality(Value: iso_21090_datatypesIntf.ICD);
begin
  FproviderSpeciality := Value;
end;

{ TRelative }

constructor TRelative.Create;
begin
  inherited;
end;

constructor TRelative.CreateValued(ArelativeName: iso_21090_datatypesIntf.IST; Arelationship: iso_21090_datatypesIntf.ICD; ArelativeID: iso_21090_datatypesIntf.III; AnaturalFatherID: iso_21090_datatypesIntf.III; AnaturalMotherID: iso_21090_datatypesIntf.III; AdeceasedEstimatedAge: iso_21090_datatypesIntf.IREAL; AlivingEstimatedAge: iso_21090_datatypesIntf.IREAL; AclinicalGenomicChoices: ISequence_ClinicalGenomicChoice_);
begin
  inherited Create;
  FrelativeName:= ArelativeName;
  Frelationship:= Arelationship;
  FrelativeID:= ArelativeID;
  FnaturalFatherID:= AnaturalFatherID;
  FnaturalMotherID:= AnaturalMotherID;
  FdeceasedEstimatedAge:= AdeceasedEstimatedAge;
  FlivingEstimatedAge:= AlivingEstimatedAge;
  FclinicalGenomicChoices:= AclinicalGenomicChoices;
end;

function TRelative.GetInstanceType: IRTTIClass;
begin
  Result := Class_Relative;
end;

function TRelative.GetrelativeName: iso_21090_datatypesIntf.IST;
begin
  Result := FrelativeName;
end;

function TRelative.Getrelationship: iso_21090_datatypesIntf.ICD;
begin
  Result := Frelationship;
end;

function TRelative.GetrelativeID: iso_21090_datatypesIntf.III;
begin
  Result := FrelativeID;
end;

function TRelative.GetnaturalFatherID: iso_21090_datatypesIntf.III;
begin
  Result := FnaturalFatherID;
end;

function TRelative.GetnaturalMotherID: iso_21090_datatypesIntf.III;
begin
  Result := FnaturalMotherID;
end;

function TRelative.GetdeceasedEstimatedAge: iso_21090_datatypesIntf.IREAL;
begin
  Result := FdeceasedEstimatedAge;
end;

function TRelative.GetlivingEstimatedAge: iso_21090_datatypesIntf.IREAL;
begin
  Result := FlivingEstimatedAge;
end;

function TRelative.GetclinicalGenomicChoices: ISequence_ClinicalGenomicChoice_;
begin
  Result := FclinicalGenomicChoices;
end;

procedure TRelative.SetrelativeName(Value: iso_21090_datatypesIntf.IST);
begin
  FrelativeName := Value;
end;

procedure TRelative.Setrelationship(Value: iso_21090_datatypesIntf.ICD);
begin
  Frelationship := Value;
end;

procedure TRelative.SetrelativeID(Value: iso_21090_datatypesIntf.III);
begin
  FrelativeID := Value;
end;

procedure TRelative.SetnaturalFatherID(Value: iso_21090_datatypesIntf.III);
begin
  FnaturalFatherID := Value;
end;

procedure TRelative.SetnaturalMotherID(Value: iso_21090_datatypesIntf.III);
begin
  FnaturalMotherID := Value;
end;

procedure TRelative.SetdeceasedEstimatedAge(Value: iso_21090_datatypesIntf.IREAL);
begin
  FdeceasedEstimatedAge := Value;
end;

procedure TRelative.SetlivingEstimatedAge(Value: iso_21090_datatypesIntf.IREAL);
begin
  FlivingEstimatedAge := Value;
end;

procedure TRelative.SetclinicalGenomicChoices(Value: ISequence_ClinicalGenomicChoice_);
begin
  FclinicalGenomicChoices := Value;
end;

{ TSequence_Alert_ }

function TSequence_Alert_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_Alert_;
end;

function TSequence_Alert_.GetItems(Index: Integer): IAlert;
begin
  Result := inherited Items[Index] as IAlert;
end;

procedure TSequence_Alert_.SetItems(Index: Integer; Value: IAlert);
begin
  inherited Items[Index] := Value;
end;

{ TSequence_Allergy_ }

function TSequence_Allergy_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_Allergy_;
end;

function TSequence_Allergy_.GetItems(Index: Integer): IAllergy;
begin
  Result := inherited Items[Index] as IAllergy;
end;

procedure TSequence_Allergy_.SetItems(Index: Integer; Value: IAllergy);
begin
  inherited Items[Index] := Value;
end;

{ TSequence_Appointment_ }

function TSequence_Appointment_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_Appointment_;
end;

function TSequence_Appointment_.GetItems(Index: Integer): IAppointment;
begin
  Result := inherited Items[Index] as IAppointment;
end;

procedure TSequence_Appointment_.SetItems(Index: Integer; Value: IAppointment);
begin
  inherited Items[Index] := Value;
end;

{ TSequence_BloodPressure_ }

function TSequence_BloodPressure_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_BloodPressure_;
end;

function TSequence_BloodPressure_.GetItems(Index: Integer): IBloodPressure;
begin
  Result := inherited Items[Index] as IBloodPressure;
end;

procedure TSequence_BloodPressure_.SetItems(Index: Integer; Value: IBloodPressure);
begin
  inherited Items[Index] := Value;
end;

{ TSequence_ClinicalGenomicChoice_ }

function TSequence_ClinicalGenomicChoice_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_ClinicalGenomicChoice_;
end;

function TSequence_ClinicalGenomicChoice_.GetItems(Index: Integer): IClinicalGenomicChoice;
begin
  Result := inherited Items[Index] as IClinicalGenomicChoice;
end;

procedure TSequence_ClinicalGenomicChoice_.SetItems(Index: Integer; Value: IClinicalGenomicChoice);
begin
  inherited Items[Index] := Value;
end;

{ TSequence_Encounter_ }

function TSequence_Encounter_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_Encounter_;
end;

function TSequence_Encounter_.GetItems(Index: Integer): IEncounter;
begin
  Result := inherited Items[Index] as IEncounter;
end;

procedure TSequence_Encounter_.SetItems(Index: Integer; Value: IEncounter);
begin
  inherited Items[Index] := Value;
end;

{ TSequence_HistoryOfPastIllness_ }

function TSequence_HistoryOfPastIllness_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_HistoryOfPastIllness_;
end;

function TSequence_HistoryOfPastIllness_.GetItems(Index: Integer): IHistoryOfPastIllness;
begin
  Result := inherited Items[Index] as IHistoryOfPastIllness;
end;

procedure TSequence_HistoryOfPastIllness_.SetItems(Index: Integer; Value: IHistoryOfPastIllness);
begin
  inherited Items[Index] := Value;
end;

{ TSequence_Immunization_ }

function TSequence_Immunization_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_Immunization_;
end;

function TSequence_Immunization_.GetItems(Index: Integer): IImmunization;
begin
  Result := inherited Items[Index] as IImmunization;
end;

procedure TSequence_Immunization_.SetItems(Index: Integer; Value: IImmunization);
begin
  inherited Items[Index] := Value;
end;

{ TSequence_LabOrder_ }

function TSequence_LabOrder_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_LabOrder_;
end;

function TSequence_LabOrder_.GetItems(Index: Integer): ILabOrder;
begin
  Result := inherited Items[Index] as ILabOrder;
end;

procedure TSequence_LabOrder_.SetItems(Index: Integer; Value: ILabOrder);
begin
  inherited Items[Index] := Value;
end;

{ TSequence_Medication_ }

function TSequence_Medication_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_Medication_;
end;

function TSequence_Medication_.GetItems(Index: Integer): IMedication;
begin
  Result := inherited Items[Index] as IMedication;
end;

procedure TSequence_Medication_.SetItems(Index: Integer; Value: IMedication);
begin
  inherited Items[Index] := Value;
end;

{ TSequence_Observation_ }

function TSequence_Observation_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_Observation_;
end;

function TSequence_Observation_.GetItems(Index: Integer): IObservation;
begin
  Result := inherited Items[Index] as IObservation;
end;

procedure TSequence_Observation_.SetItems(Index: Integer; Value: IObservation);
begin
  inherited Items[Index] := Value;
end;

{ TSequence_PedigreeAnalysisResults_ }

function TSequence_PedigreeAnalysisResults_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_PedigreeAnalysisResults_;
end;

function TSequence_PedigreeAnalysisResults_.GetItems(Index: Integer): IPedigreeAnalysisResults;
begin
  Result := inherited Items[Index] as IPedigreeAnalysisResults;
end;

procedure TSequence_PedigreeAnalysisResults_.SetItems(Index: Integer; Value: IPedigreeAnalysisResults);
begin
  inherited Items[Index] := Value;
end;

{ TSequence_Problem_ }

function TSequence_Problem_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_Problem_;
end;

function TSequence_Problem_.GetItems(Index: Integer): IProblem;
begin
  Result := inherited Items[Index] as IProblem;
end;

procedure TSequence_Problem_.SetItems(Index: Integer; Value: IProblem);
begin
  inherited Items[Index] := Value;
end;

{ TSequence_Procedure_ }

function TSequence_Procedure_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_Procedure_;
end;

function TSequence_Procedure_.GetItems(Index: Integer): IProcedure;
begin
  Result := inherited Items[Index] as IProcedure;
end;

procedure TSequence_Procedure_.SetItems(Index: Integer; Value: IProcedure);
begin
  inherited Items[Index] := Value;
end;

{ TSequence_Relative_ }

function TSequence_Relative_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_Relative_;
end;

function TSequence_Relative_.GetItems(Index: Integer): IRelative;
begin
  Result := inherited Items[Index] as IRelative;
end;

procedure TSequence_Relative_.SetItems(Index: Integer; Value: IRelative);
begin
  inherited Items[Index] := Value;
end;

{ TSinglePatient }

constructor TSinglePatient.Create;
begin
  inherited;
end;

constructor TSinglePatient.CreateValued(AhistoryOfPresentingComplaint: IHistoryOfPresentingComplaint; Aallergies: ISequence_Allergy_; Aobservations: ISequence_Observation_; Aimmunizations: ISequence_Immunization_; Aappointments: ISequence_Appointment_; AfamilyHistory: IFamilyHistory; ApregnancyHistory: IPregnancyHistory; Aalerts: ISequence_Alert_; AproblemList: ISequence_Problem_; AhistoryOfPastIllness: ISequence_HistoryOfPastIllness_; Aprocedures: ISequence_Procedure_; AsubstanceUse: ISubstanceUse; AexerciseHistory: IExerciseHistory; 
AsocialHistory: ISocialHistory; Aprovider: IProvider; Amedications: IMedications; Apatient: IPatient; Avitals: IVitals; Aencounters: ISequence_Encounter_; AlabOrders: ISequence_LabOrder_);
begin
  inherited Create;
  FhistoryOfPresentingComplaint:= AhistoryOfPresentingComplaint;
  Fallergies:= Aallergies;
  Fobservations:= Aobservations;
  Fimmunizations:= Aimmunizations;
  Fappointments:= Aappointments;
  FfamilyHistory:= AfamilyHistory;
  FpregnancyHistory:= ApregnancyHistory;
  Falerts:= Aalerts;
  FproblemList:= AproblemList;
  FhistoryOfPastIllness:= AhistoryOfPastIllness;
  Fprocedures:= Aprocedures;
  FsubstanceUse:= AsubstanceUse;
  FexerciseHistory:= AexerciseHistory;
  FsocialHistory:= AsocialHistory;
  Fprovider:= Aprovider;
  Fmedications:= Amedications;
  Fpatient:= Apatient;
  Fvitals:= Avitals;
  Fencounters:= Aencounters;
  FlabOrders:= AlabOrders;
end;

function TSinglePatient.GetInstanceType: IRTTIClass;
begin
  Result := Class_SinglePatient;
end;

function TSinglePatient.GethistoryOfPresentingComplaint: IHistoryOfPresentingComplaint;
begin
  Result := FhistoryOfPresentingComplaint;
end;

function TSinglePatient.Getallergies: ISequence_Allergy_;
begin
  Result := Fallergies;
end;

function TSinglePatient.Getobservations: ISequence_Observation_;
begin
  Result := Fobservations;
end;

function TSinglePatient.Getimmunizations: ISequence_Immunization_;
begin
  Result := Fimmunizations;
end;

function TSinglePatient.Getappointments: ISequence_Appointment_;
begin
  Result := Fappointments;
end;

function TSinglePatient.GetfamilyHistory: IFamilyHistory;
begin
  Result := FfamilyHistory;
end;

function TSinglePatient.GetpregnancyHistory: IPregnancyHistory;
begin
  Result := FpregnancyHistory;
end;

function TSinglePatient.Getalerts: ISequence_Alert_;
begin
  Result := Falerts;
end;

function TSinglePatient.GetproblemList: ISequence_Problem_;
begin
  Result := FproblemList;
end;

function TSinglePatient.GethistoryOfPastIllness: ISequence_HistoryOfPastIllness_;
begin
  Result := FhistoryOfPastIllness;
end;

function TSinglePatient.Getprocedures: ISequence_Procedure_;
begin
  Result := Fprocedures;
end;

function TSinglePatient.GetsubstanceUse: ISubstanceUse;
begin
  Result := FsubstanceUse;
end;

function TSinglePatient.GetexerciseHistory: IExerciseHistory;
begin
  Result := FexerciseHistory;
end;

function TSinglePatient.GetsocialHistory: ISocialHistory;
begin
  Result := FsocialHistory;
end;

function TSinglePatient.Getprovider: IProvider;
begin
  Result := Fprovider;
end;

function TSinglePatient.Getmedications: IMedications;
begin
  Result := Fmedications;
end;

function TSinglePatient.Getpatient: IPatient;
begin
  Result := Fpatient;
end;

function TSinglePatient.Getvitals: IVitals;
begin
  Result := Fvitals;
end;

function TSinglePatient.Getencounters: ISequence_Encounter_;
begin
  Result := Fencounters;
end;

function TSinglePatient.GetlabOrders: ISequence_LabOrder_;
begin
  Result := FlabOrders;
end;

procedure TSinglePatient.SethistoryOfPresentingComplaint(Value: IHistoryOfPresentingComplaint);
begin
  FhistoryOfPresentingComplaint := Value;
end;

procedure TSinglePatient.Setallergies(Value: ISequence_Allergy_);
begin
  Fallergies := Value;
end;

procedure TSinglePatient.Setobservations(Value: ISequence_Observation_);
begin
  Fobservations := Value;
end;

procedure TSinglePatient.Setimmunizations(Value: ISequence_Immunization_);
begin
  Fimmunizations := Value;
end;

procedure TSinglePatient.Setappointments(Value: ISequence_Appointment_);
begin
  Fappointments := Value;
end;

procedure TSinglePatient.SetfamilyHistory(Value: IFamilyHistory);
begin
  FfamilyHistory := Value;
end;

procedure TSinglePatient.SetpregnancyHistory(Value: IPregnancyHistory);
begin
  FpregnancyHistory := Value;
end;

procedure TSinglePatient.Setalerts(Value: ISequence_Alert_);
begin
  Falerts := Value;
end;

procedure TSinglePatient.SetproblemList(Value: ISequence_Problem_);
begin
  FproblemList := Value;
end;

procedure TSinglePatient.SethistoryOfPastIllness(Value: ISequence_HistoryOfPastIllness_);
begin
  FhistoryOfPastIllness := Value;
end;

procedure TSinglePatient.Setprocedures(Value: ISequence_Procedure_);
begin
  Fprocedures := Value;
end;

procedure TSinglePatient.SetsubstanceUse(Value: ISubstanceUse);
begin
  FsubstanceUse := Value;
end;

procedure TSinglePatient.SetexerciseHistory(Value: IExerciseHistory);
begin
  FexerciseHistory := Value;
end;

procedure TSinglePatient.SetsocialHistory(Value: ISocialHistory);
begin
  FsocialHistory := Value;
end;

procedure TSinglePatient.Setprovider(Value: IProvider);
begin
  Fprovider := Value;
end;

procedure TSinglePatient.Setmedications(Value: IMedications);
begin
  Fmedications := Value;
end;

procedure TSinglePatient.Setpatient(Value: IPatient);
begin
  Fpatient := Value;
end;

procedure TSinglePatient.Setvitals(Value: IVitals);
begin
  Fvitals := Value;
end;

procedure TSinglePatient.Setencounters(Value: ISequence_Encounter_);
begin
  Fencounters := Value;
end;

procedure TSinglePatient.SetlabOrders(Value: ISequence_LabOrder_);
begin
  FlabOrders := Value;
end;

function TSinglePatient.archetypeByID(ArchetypeID: ebOCLIntf.IOCLString): IObservation;
begin
  // TODO - TSinglePatient.archetypeByID
end;

function TSinglePatient.archetypesByID(ArchetypeID: ebOCLIntf.IOCLString): ISequence_Observation_;
begin
  // TODO - TSinglePatient.archetypesByID
end;

{ TSequence_SinglePatient_ }

function TSequence_SinglePatient_.GetInstanceType: IRTTIClass;
begin
  Result := Class_Sequence_SinglePatient_;
end;

function TSequence_SinglePatient_.GetItems(Index: Integer): ISinglePatient;
begin
  Result := inherited Items[Index] as ISinglePatient;
end;

procedure TSequence_SinglePatient_.SetItems(Index: Integer; Value: ISinglePatient);
begin
  inherited Items[Index] := Value;
end;

{ TSmokingHistory }

constructor TSmokingHistory.Create;
begin
  inherited;
end;

constructor TSmokingHistory.CreateValued(AtobaccoUseAndExposure: iso_21090_datatypesIntf.ICD; AtobaccoSmokingConsumption: iso_21090_datatypesIntf.IPQ; AlifetimeIntake: iso_21090_datatypesIntf.IPQ; AdateCeased: iso_21090_datatypesIntf.ITS);
begin
  inherited Create;
  FtobaccoUseAndExposure:= AtobaccoUseAndExposure;
  FtobaccoSmokingConsumption:= AtobaccoSmokingConsumption;
  FlifetimeIntake:= AlifetimeIntake;
  FdateCeased:= AdateCeased;
end;

function TSmokingHistory.GetInstanceType: IRTTIClass;
begin
  Result := Class_SmokingHistory;
end;

function TSmokingHistory.GettobaccoUseAndExposure: iso_21090_datatypesIntf.ICD;
begin
  Result := FtobaccoUseAndExposure;
end;

function TSmokingHistory.GettobaccoSmokingConsumption: iso_21090_datatypesIntf.IPQ;
begin
  Result := FtobaccoSmokingConsumption;
end;

function TSmokingHistory.GetlifetimeIntake: iso_21090_datatypesIntf.IPQ;
begin
  Result := FlifetimeIntake;
end;

function TSmokingHistory.GetdateCeased: iso_21090_datatypesIntf.ITS;
begin
  Result := FdateCeased;
end;

procedure TSmokingHistory.SettobaccoUseAndExposure(Value: iso_21090_datatypesIntf.ICD);
begin
  FtobaccoUseAndExposure := Value;
end;

procedure TSmokingHistory.SettobaccoSmokingConsumption(Value: iso_21090_datatypesIntf.IPQ);
begin
  FtobaccoSmokingConsumption := Value;
end;

procedure TSmokingHistory.SetlifetimeIntake(Value: iso_21090_datatypesIntf.IPQ);
begin
  FlifetimeIntake := Value;
end;

procedure TSmokingHistory.SetdateCeased(Value: iso_21090_datatypesIntf.ITS);
begin
  FdateCeased := Value;
end;

{ TSocialHistory }

constructor TSocialHistory.Create;
begin
  inherited;
end;

constructor TSocialHistory.CreateValued(AsocialSituation: iso_21090_datatypesIntf.IST);
begin
  inherited Create;
  FsocialSituation:= AsocialSituation;
end;

function TSocialHistory.GetInstanceType: IRTTIClass;
begin
  Result := Class_SocialHistory;
end;

function TSocialHistory.GetsocialSituation: iso_21090_datatypesIntf.IST;
begin
  Result := FsocialSituation;
end;

procedure TSocialHistory.SetsocialSituation(Value: iso_21090_datatypesIntf.IST);
begin
  FsocialSituation := Value;
end;

{ TSubstanceUse }

constructor TSubstanceUse.Create;
begin
  inherited;
end;

constructor TSubstanceUse.CreateValued(AsmokingHistory: ISmokingHistory; AalcoholIntake: IAlcoholIntake; AotherSubstanceUse: IOtherSubstanceUse);
begin
  inherited Create;
  FsmokingHistory:= AsmokingHistory;
  FalcoholIntake:= AalcoholIntake;
  FotherSubstanceUse:= AotherSubstanceUse;
end;

function TSubstanceUse.GetInstanceType: IRTTIClass;
begin
  Result := Class_SubstanceUse;
end;

function TSubstanceUse.GetsmokingHistory: ISmokingHistory;
begin
  Result := FsmokingHistory;
end;

function TSubstanceUse.GetalcoholIntake: IAlcoholIntake;
begin
  Result := FalcoholIntake;
end;

function TSubstanceUse.GetotherSubstanceUse: IOtherSubstanceUse;
begin
  Result := FotherSubstanceUse;
end;

procedure TSubstanceUse.SetsmokingHistory(Value: ISmokingHistory);
begin
  FsmokingHistory := Value;
end;

procedure TSubstanceUse.SetalcoholIntake(Value: IAlcoholIntake);
begin
  FalcoholIntake := Value;
end;

procedure TSubstanceUse.SetotherSubstanceUse(Value: IOtherSubstanceUse);
begin
  FotherSubstanceUse := Value;
end;

{ TThirtyDayQuantityAndFrequency }

constructor TThirtyDayQuantityAndFrequency.Create;
begin
  inherited;
end;

constructor TThirtyDayQuantityAndFrequency.CreateValued(AnumberOfDaysAlcoholConsumed: iso_21090_datatypesIntf.IREAL; AstandardDrinksPerDayOnADrinkingDayInLastThirtyDays: iso_21090_datatypesIntf.IREAL);
begin
  inherited Create;
  FnumberOfDaysAlcoholConsumed:= AnumberOfDaysAlcoholConsumed;
  FstandardDrinksPerDayOnADrinkingDayInLastThirtyDays:= AstandardDrinksPerDayOnADrinkingDayInLastThirtyDays;
end;

function TThirtyDayQuantityAndFrequency.GetInstanceType: IRTTIClass;
begin
  Result := Class_ThirtyDayQuantityAndFrequency;
end;

function TThirtyDayQuantityAndFrequency.GetnumberOfDaysAlcoholConsumed: iso_21090_datatypesIntf.IREAL;
begin
  Result := FnumberOfDaysAlcoholConsumed;
end;

function TThirtyDayQuantityAndFrequency.GetstandardDrinksPerDayOnADrinkingDayInLastThirtyDays: iso_21090_datatypesIntf.IREAL;
begin
  Result := FstandardDrinksPerDayOnADrinkingDayInLastThirtyDays;
end;

procedure TThirtyDayQuantityAndFrequency.SetnumberOfDaysAlcoholConsumed(Value: iso_21090_datatypesIntf.IREAL);
begin
  FnumberOfDaysAlcoholConsumed := Value;
end;

procedure TThirtyDayQuantityAndFrequency.SetstandardDrinksPerDayOnADrinkingDayInLastThirtyDays(Value: iso_21090_datatypesIntf.IREAL);
begin
  FstandardDrinksPerDayOnADrinkingDayInLastThirtyDays := Value;
end;

{ TVitals }

constructor TVitals.Create;
begin
  inherited;
end;

constructor TVitals.CreateValued(AbodyMassIndex: ISequence_Observation_; Aheight: ISequence_Observation_; Aweight: ISequence_Observation_; ApulseRate: ISequence_Observation_; AoxygenSaturation: ISequence_Observation_; Arespirations: ISequence_Observation_; Atemperature: ISequence_Observation_; Apain: ISequence_Observation_; AbloodPressure: ISequence_BloodPressure_);
begin
  inherited Create;
  FbodyMassIndex:= AbodyMassIndex;
  Fheight:= Aheight;
  Fweight:= Aweight;
  FpulseRate:= ApulseRate;
  FoxygenSaturation:= AoxygenSaturation;
  Frespirations:= Arespirations;
  Ftemperature:= Atemperature;
  Fpain:= Apain;
  FbloodPressure:= AbloodPressure;
end;

function TVitals.GetInstanceType: IRTTIClass;
begin
  Result := Class_Vitals;
end;

function TVitals.GetbodyMassIndex: ISequence_Observation_;
begin
  Result := FbodyMassIndex;
end;

function TVitals.Getheight: ISequence_Observation_;
begin
  Result := Fheight;
end;

function TVitals.Getweight: ISequence_Observation_;
begin
  Result := Fweight;
end;

function TVitals.GetpulseRate: ISequence_Observation_;
begin
  Result := FpulseRate;
end;

function TVitals.GetoxygenSaturation: ISequence_Observation_;
begin
  Result := FoxygenSaturation;
end;

function TVitals.Getrespirations: ISequence_Observation_;
begin
  Result := Frespirations;
end;

function TVitals.Gettemperature: ISequence_Observation_;
begin
  Result := Ftemperature;
end;

function TVitals.Getpain: ISequence_Observation_;
begin
  Result := Fpain;
end;

function TVitals.GetbloodPressure: ISequence_BloodPressure_;
begin
  Result := FbloodPressure;
end;

procedure TVitals.SetbodyMassIndex(Value: ISequence_Observation_);
begin
  FbodyMassIndex := Value;
end;

procedure TVitals.Setheight(Value: ISequence_Observation_);
begin
  Fheight := Value;
end;

procedure TVitals.Setweight(Value: ISequence_Observation_);
begin
  Fweight := Value;
end;

procedure TVitals.SetpulseRate(Value: ISequence_Observation_);
begin
  FpulseRate := Value;
end;

procedure TVitals.SetoxygenSaturation(Value: ISequence_Observation_);
begin
  FoxygenSaturation := Value;
end;

procedure TVitals.Setrespirations(Value: ISequence_Observation_);
begin
  Frespirations := Value;
end;

procedure TVitals.Settemperature(Value: ISequence_Observation_);
begin
  Ftemperature := Value;
end;

procedure TVitals.Setpain(Value: ISequence_Observation_);
begin
  Fpain := Value;
end;

procedure TVitals.SetbloodPressure(Value: ISequence_BloodPressure_);
begin
  FbloodPressure := Value;
end;

{ TGelloFactory }

function TGelloFactory.GetInstanceType: IRTTIClass;
begin
  Result := Class_GelloFactory;
end;

function TGelloFactory.loadFromFile(fileName: ebOCLIntf.IOCLString): ISinglePatient;
begin
  // TODO - TGelloFactory.loadFromFile
end;

function TGelloFactory.snomed_cd(snomed_code: ebOCLIntf.IOCLString; displayText: ebOCLIntf.IOCLString): iso_21090_datatypesIntf.ICD;
begin
  // TODO - TGelloFactory.snomed_cd
end;

{ TIncomingObservation }

constructor TIncomingObservation.Create;
begin
  inherited;
end;

constructor TIncomingObservation.CreateValued(Aobservations: ISequence_Observation_; Avmr: ISinglePatient);
begin
  inherited Create;
  Fobservations:= Aobservations;
  Fvmr:= Avmr;
end;

function TIncomingObservation.GetInstanceType: IRTTIClass;
begin
  Result := Class_IncomingObservation;
end;

function TIncomingObservation.Getobservations: ISequence_Observation_;
begin
  Result := Fobservations;
end;

function TIncomingObservation.Getvmr: ISinglePatient;
begin
  Result := Fvmr;
end;

procedure TIncomingObservation.Setobservations(Value: ISequence_Observation_);
begin
  Fobservations := Value;
end;

procedure TIncomingObservation.Setvmr(Value: ISinglePatient);
begin
  Fvmr := Value;
end;

procedure RegisterInterfaces;
var
  Package_HL7_v2_VMR_V1: IRTTIPackage;
begin
  OCLRegistry.RegisterPackage('HL7_v2_VMR_V1',[]);
  Package_HL7_v2_VMR_V1 := OCLRegistry.Globals.FindPackage('HL7_v2_VMR_V1');

  OCLRegistry.AddIntf('HL7_v2_VMR_V1::HL7V2VMRClass',TypeInfo(HL7_v2_VMR_V1Intf.IHL7V2VMRClass));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::AlcoholIntake',TypeInfo(HL7_v2_VMR_V1Intf.IAlcoholIntake));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Alert',TypeInfo(HL7_v2_VMR_V1Intf.IAlert));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Allergy',TypeInfo(HL7_v2_VMR_V1Intf.IAllergy));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Appointment',TypeInfo(HL7_v2_VMR_V1Intf.IAppointment));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Observation',TypeInfo(HL7_v2_VMR_V1Intf.IObservation));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::ClinicalGenomicChoice',TypeInfo(HL7_v2_VMR_V1Intf.IClinicalGenomicChoice));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Encounter',TypeInfo(HL7_v2_VMR_V1Intf.IEncounter));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::ExerciseHistory',TypeInfo(HL7_v2_VMR_V1Intf.IExerciseHistory));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::FamilyHistory',TypeInfo(HL7_v2_VMR_V1Intf.IFamilyHistory));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::HistoryOfPastIllness',TypeInfo(HL7_v2_VMR_V1Intf.IHistoryOfPastIllness));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::HistoryOfPresentingComplaint',TypeInfo(HL7_v2_VMR_V1Intf.IHistoryOfPresentingComplaint));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Immunization',TypeInfo(HL7_v2_VMR_V1Intf.IImmunization));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::InfrastructureRoot',TypeInfo(HL7_v2_VMR_V1Intf.IInfrastructureRoot));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::InputParameters',TypeInfo(HL7_v2_VMR_V1Intf.IInputParameters));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::LabOrder',TypeInfo(HL7_v2_VMR_V1Intf.ILabOrder));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Medication',TypeInfo(HL7_v2_VMR_V1Intf.IMedication));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Medications',TypeInfo(HL7_v2_VMR_V1Intf.IMedications));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::BloodPressure',TypeInfo(HL7_v2_VMR_V1Intf.IBloodPressure));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::OtherSubstanceUse',TypeInfo(HL7_v2_VMR_V1Intf.IOtherSubstanceUse));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Patient',TypeInfo(HL7_v2_VMR_V1Intf.IPatient));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::PedigreeAnalysisResults',TypeInfo(HL7_v2_VMR_V1Intf.IPedigreeAnalysisResults));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::PregnancyHistory',TypeInfo(HL7_v2_VMR_V1Intf.IPregnancyHistory));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Problem',TypeInfo(HL7_v2_VMR_V1Intf.IProblem));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Procedure',TypeInfo(HL7_v2_VMR_V1Intf.IProcedure));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Provider',TypeInfo(HL7_v2_VMR_V1Intf.IProvider));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Relative',TypeInfo(HL7_v2_VMR_V1Intf.IRelative));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(Alert)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Alert_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(Allergy)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Allergy_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(Appointment)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Appointment_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(BloodPressure)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_BloodPressure_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(ClinicalGenomicChoice)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_ClinicalGenomicChoice_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(Encounter)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Encounter_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(HistoryOfPastIllness)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_HistoryOfPastIllness_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(Immunization)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Immunization_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(LabOrder)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_LabOrder_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(Medication)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Medication_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(Observation)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Observation_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(PedigreeAnalysisResults)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_PedigreeAnalysisResults_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(Problem)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Problem_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(Procedure)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Procedure_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(Relative)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Relative_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::SinglePatient',TypeInfo(HL7_v2_VMR_V1Intf.ISinglePatient));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Sequence(SinglePatient)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_SinglePatient_));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::SmokingHistory',TypeInfo(HL7_v2_VMR_V1Intf.ISmokingHistory));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::SocialHistory',TypeInfo(HL7_v2_VMR_V1Intf.ISocialHistory));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::SubstanceUse',TypeInfo(HL7_v2_VMR_V1Intf.ISubstanceUse));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::ThirtyDayQuantityAndFrequency',TypeInfo(HL7_v2_VMR_V1Intf.IThirtyDayQuantityAndFrequency));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::Vitals',TypeInfo(HL7_v2_VMR_V1Intf.IVitals));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::GelloFactory',TypeInfo(HL7_v2_VMR_V1Intf.IGelloFactory));
  OCLRegistry.AddIntf('HL7_v2_VMR_V1::IncomingObservation',TypeInfo(HL7_v2_VMR_V1Intf.IIncomingObservation));
  Class_HL7V2VMRClass := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::HL7V2VMRClass',TypeInfo(HL7_v2_VMR_V1Intf.IHL7V2VMRClass),HL7_v2_VMR_V1Impl.THL7V2VMRClass);
  Class_AlcoholIntake := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::AlcoholIntake',TypeInfo(HL7_v2_VMR_V1Intf.IAlcoholIntake),HL7_v2_VMR_V1Impl.TAlcoholIntake);
  Class_Alert := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Alert',TypeInfo(HL7_v2_VMR_V1Intf.IAlert),HL7_v2_VMR_V1Impl.TAlert);
  Class_Allergy := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Allergy',TypeInfo(HL7_v2_VMR_V1Intf.IAllergy),HL7_v2_VMR_V1Impl.TAllergy);
  Class_Appointment := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Appointment',TypeInfo(HL7_v2_VMR_V1Intf.IAppointment),HL7_v2_VMR_V1Impl.TAppointment);
  Class_Observation := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Observation',TypeInfo(HL7_v2_VMR_V1Intf.IObservation),HL7_v2_VMR_V1Impl.TObservation);
  Class_ClinicalGenomicChoice := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::ClinicalGenomicChoice',TypeInfo(HL7_v2_VMR_V1Intf.IClinicalGenomicChoice),HL7_v2_VMR_V1Impl.TClinicalGenomicChoice);
  Class_Encounter := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Encounter',TypeInfo(HL7_v2_VMR_V1Intf.IEncounter),HL7_v2_VMR_V1Impl.TEncounter);
  Class_ExerciseHistory := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::ExerciseHistory',TypeInfo(HL7_v2_VMR_V1Intf.IExerciseHistory),HL7_v2_VMR_V1Impl.TExerciseHistory);
  Class_FamilyHistory := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::FamilyHistory',TypeInfo(HL7_v2_VMR_V1Intf.IFamilyHistory),HL7_v2_VMR_V1Impl.TFamilyHistory);
  Class_HistoryOfPastIllness := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::HistoryOfPastIllness',TypeInfo(HL7_v2_VMR_V1Intf.IHistoryOfPastIllness),HL7_v2_VMR_V1Impl.THistoryOfPastIllness);
  Class_HistoryOfPresentingComplaint := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::HistoryOfPresentingComplaint',TypeInfo(HL7_v2_VMR_V1Intf.IHistoryOfPresentingComplaint),HL7_v2_VMR_V1Impl.THistoryOfPresentingComplaint);
  Class_Immunization := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Immunization',TypeInfo(HL7_v2_VMR_V1Intf.IImmunization),HL7_v2_VMR_V1Impl.TImmunization);
  Class_InfrastructureRoot := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::InfrastructureRoot',TypeInfo(HL7_v2_VMR_V1Intf.IInfrastructureRoot),HL7_v2_VMR_V1Impl.TInfrastructureRoot);
  Class_InputParameters := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::InputParameters',TypeInfo(HL7_v2_VMR_V1Intf.IInputParameters),HL7_v2_VMR_V1Impl.TInputParameters);
  Class_LabOrder := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::LabOrder',TypeInfo(HL7_v2_VMR_V1Intf.ILabOrder),HL7_v2_VMR_V1Impl.TLabOrder);
  Class_Medication := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Medication',TypeInfo(HL7_v2_VMR_V1Intf.IMedication),HL7_v2_VMR_V1Impl.TMedication);
  Class_Medications := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Medications',TypeInfo(HL7_v2_VMR_V1Intf.IMedications),HL7_v2_VMR_V1Impl.TMedications);
  Class_BloodPressure := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::BloodPressure',TypeInfo(HL7_v2_VMR_V1Intf.IBloodPressure),HL7_v2_VMR_V1Impl.TBloodPressure);
  Class_OtherSubstanceUse := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::OtherSubstanceUse',TypeInfo(HL7_v2_VMR_V1Intf.IOtherSubstanceUse),HL7_v2_VMR_V1Impl.TOtherSubstanceUse);
  Class_Patient := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Patient',TypeInfo(HL7_v2_VMR_V1Intf.IPatient),HL7_v2_VMR_V1Impl.TPatient);
  Class_PedigreeAnalysisResults := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::PedigreeAnalysisResults',TypeInfo(HL7_v2_VMR_V1Intf.IPedigreeAnalysisResults),HL7_v2_VMR_V1Impl.TPedigreeAnalysisResults);
  Class_PregnancyHistory := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::PregnancyHistory',TypeInfo(HL7_v2_VMR_V1Intf.IPregnancyHistory),HL7_v2_VMR_V1Impl.TPregnancyHistory);
  Class_Problem := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Problem',TypeInfo(HL7_v2_VMR_V1Intf.IProblem),HL7_v2_VMR_V1Impl.TProblem);
  Class_Procedure := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Procedure',TypeInfo(HL7_v2_VMR_V1Intf.IProcedure),HL7_v2_VMR_V1Impl.TProcedure);
  Class_Provider := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Provider',TypeInfo(HL7_v2_VMR_V1Intf.IProvider),HL7_v2_VMR_V1Impl.TProvider);
  Class_Relative := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Relative',TypeInfo(HL7_v2_VMR_V1Intf.IRelative),HL7_v2_VMR_V1Impl.TRelative);
  Class_Sequence_Alert_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(Alert)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Alert_),HL7_v2_VMR_V1Impl.TSequence_Alert_,TypeInfo(HL7_v2_VMR_V1Intf.IAlert));
  Class_Sequence_Allergy_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(Allergy)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Allergy_),HL7_v2_VMR_V1Impl.TSequence_Allergy_,TypeInfo(HL7_v2_VMR_V1Intf.IAllergy));
  Class_Sequence_Appointment_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(Appointment)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Appointment_),HL7_v2_VMR_V1Impl.TSequence_Appointment_,TypeInfo(HL7_v2_VMR_V1Intf.IAppointment));
  Class_Sequence_BloodPressure_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(BloodPressure)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_BloodPressure_),HL7_v2_VMR_V1Impl.TSequence_BloodPressure_,TypeInfo(HL7_v2_VMR_V1Intf.IBloodPressure));
  Class_Sequence_ClinicalGenomicChoice_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(ClinicalGenomicChoice)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_ClinicalGenomicChoice_),HL7_v2_VMR_V1Impl.TSequence_ClinicalGenomicChoice_,TypeInfo(HL7_v2_VMR_V1Intf.IClinicalGenomicChoice));
  Class_Sequence_Encounter_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(Encounter)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Encounter_),HL7_v2_VMR_V1Impl.TSequence_Encounter_,TypeInfo(HL7_v2_VMR_V1Intf.IEncounter));
  Class_Sequence_HistoryOfPastIllness_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(HistoryOfPastIllness)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_HistoryOfPastIllness_),HL7_v2_VMR_V1Impl.TSequence_HistoryOfPastIllness_,TypeInfo(HL7_v2_VMR_V1Intf.IHistoryOfPastIllness));
  Class_Sequence_Immunization_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(Immunization)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Immunization_),HL7_v2_VMR_V1Impl.TSequence_Immunization_,TypeInfo(HL7_v2_VMR_V1Intf.IImmunization));
  Class_Sequence_LabOrder_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(LabOrder)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_LabOrder_),HL7_v2_VMR_V1Impl.TSequence_LabOrder_,TypeInfo(HL7_v2_VMR_V1Intf.ILabOrder));
  Class_Sequence_Medication_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(Medication)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Medication_),HL7_v2_VMR_V1Impl.TSequence_Medication_,TypeInfo(HL7_v2_VMR_V1Intf.IMedication));
  Class_Sequence_Observation_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(Observation)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Observation_),HL7_v2_VMR_V1Impl.TSequence_Observation_,TypeInfo(HL7_v2_VMR_V1Intf.IObservation));
  Class_Sequence_PedigreeAnalysisResults_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(PedigreeAnalysisResults)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_PedigreeAnalysisResults_),HL7_v2_VMR_V1Impl.TSequence_PedigreeAnalysisResults_,TypeInfo(HL7_v2_VMR_V1Intf.IPedigreeAnalysisResults));
  Class_Sequence_Problem_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(Problem)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Problem_),HL7_v2_VMR_V1Impl.TSequence_Problem_,TypeInfo(HL7_v2_VMR_V1Intf.IProblem));
  Class_Sequence_Procedure_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(Procedure)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Procedure_),HL7_v2_VMR_V1Impl.TSequence_Procedure_,TypeInfo(HL7_v2_VMR_V1Intf.IProcedure));
  Class_Sequence_Relative_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(Relative)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_Relative_),HL7_v2_VMR_V1Impl.TSequence_Relative_,TypeInfo(HL7_v2_VMR_V1Intf.IRelative));
  Class_SinglePatient := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::SinglePatient',TypeInfo(HL7_v2_VMR_V1Intf.ISinglePatient),HL7_v2_VMR_V1Impl.TSinglePatient);
  Class_Sequence_SinglePatient_ := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Sequence(SinglePatient)',TypeInfo(HL7_v2_VMR_V1Intf.ISequence_SinglePatient_),HL7_v2_VMR_V1Impl.TSequence_SinglePatient_,TypeInfo(HL7_v2_VMR_V1Intf.ISinglePatient));
  Class_SmokingHistory := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::SmokingHistory',TypeInfo(HL7_v2_VMR_V1Intf.ISmokingHistory),HL7_v2_VMR_V1Impl.TSmokingHistory);
  Class_SocialHistory := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::SocialHistory',TypeInfo(HL7_v2_VMR_V1Intf.ISocialHistory),HL7_v2_VMR_V1Impl.TSocialHistory);
  Class_SubstanceUse := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::SubstanceUse',TypeInfo(HL7_v2_VMR_V1Intf.ISubstanceUse),HL7_v2_VMR_V1Impl.TSubstanceUse);
  Class_ThirtyDayQuantityAndFrequency := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::ThirtyDayQuantityAndFrequency',TypeInfo(HL7_v2_VMR_V1Intf.IThirtyDayQuantityAndFrequency),HL7_v2_VMR_V1Impl.TThirtyDayQuantityAndFrequency);
  Class_Vitals := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::Vitals',TypeInfo(HL7_v2_VMR_V1Intf.IVitals),HL7_v2_VMR_V1Impl.TVitals);
  Class_GelloFactory := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::GelloFactory',TypeInfo(HL7_v2_VMR_V1Intf.IGelloFactory),HL7_v2_VMR_V1Impl.TGelloFactory);
  Class_IncomingObservation := OCLRegistry.RegisterRTTIInterface('HL7_v2_VMR_V1::IncomingObservation',TypeInfo(HL7_v2_VMR_V1Intf.IIncomingObservation),HL7_v2_VMR_V1Impl.TIncomingObservation);



end;

procedure UnRegisterInterfaces;
begin
  OCLRegistry.UnregisterPackage('HL7_v2_VMR_V1');
end;

end.
