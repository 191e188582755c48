"""The module's API as a user reaches it: every proxy class, its listed
members, the module functions, the integer constants and the linked variable."""
import tessrin_swig as ts
import _tessrin_swig

import pytest

PROXY_CLASSES = [
    "AmericanVanillaSpecification", "AsianRiskControlPricingData", "AsianRiskControlSpecification",
    "AsianVanillaSpecification", "BarrierDefinition", "BarrierPayoff", "BarrierSchedule",
    "BarrierSpecification", "BaseCalibrationData", "BaseCalibrator", "BaseDatedCurve", "BaseInterface",
    "BaseModel", "BaseObject", "BaseParameter", "BasePricer", "BasePricingData", "BaseSpecification",
    "BaseUnderlying", "Black76PricingData", "BondPricer", "BondPricingData", "BondPricingParameter",
    "BondQuoteTable", "BondSpecification", "CalibrationRequest", "CalibrationResult", "CalibrationStorage",
    "CalibrationSwaption", "CalibrationSwaptionPtr", "CallableBondPdePricer", "CallableBondPdePricingData",
    "CallableBondPdePricingParameter", "CallableBondSpecification", "CashflowSlices", "Clonable",
    "CombinedHolidayCalendar", "ComboPricingData", "ComboSpecification", "ConvertibleBondSpecification",
    "ConvertibleBondSpecification_CallPut", "ConvertibleBondSpecification_Conversion", "CouponDescription",
    "CubicSplineRegressionParameter", "Currency", "DataTable", "DatedCurve", "DayCounter",
    "DepositSpecification", "DiscountCurve", "DividendTable", "EquityForwardCurve", "EquityOptionQuoteTable",
    "EquityUnderlying", "EuropeanVanillaSpecification", "ExerciseSchedule", "ExpressPlusSpecification",
    "FixingTable", "ForwardCalibrationData", "ForwardCalibrationRequest", "ForwardCalibrationResult",
    "ForwardCalibrator", "ForwardCalibratorParameter", "ForwardCurve", "FxForwardCurve",
    "FxForwardQuoteTable", "FxOptionQuoteTable", "FxUnderlying", "HolidayCalendar",
    "HullWhiteCalibrationParameter", "HullWhiteCalibrationResult", "HullWhiteCalibrator",
    "HullWhiteParameters", "HullWhiteParametersConstCoeff", "HullWhiteParametersPwConstCoeff",
    "InMemoryCache", "InMemoryInterface", "InflationIndexForwardCurve", "InflationLinkedBondPricer",
    "InflationLinkedBondPricingData", "InflationLinkedBondSpecification",
    "InterestRateBasisSwapSpecification", "InterestRateFutureSpecification",
    "InterestRateSwapFloatLegPricingData", "InterestRateSwapLegPricingData", "InterestRateSwapPricingData",
    "InterestRateSwapPricingParameter", "InterestRateSwapSpecification", "Interpolation1D",
    "InterpolationHagan1D", "InterpolationHagan1D_DF", "InterpolationLinear1D",
    "InterpolationMonotoneSpline1D", "InterpolationNaturalSpline1D", "IrFixedLegSpecification",
    "IrFloatLegSpecification", "IrSwapLegSpecification", "IrUnderlying", "Issuer", "IssuerToCreditMapping",
    "LevenbergMarquardtParameter", "LiborCurve", "LiborIndex", "LocalVolMonteCarloPricingData",
    "LocalVolMonteCarloSpecification", "LocalVolPdePricer", "LocalVolPdePricingData", "Logger",
    "MarketDataManager", "MarketDataObject", "MarketDataQualityScore", "MemoryExpressSpecification", "MonteCarloPricingParameter",
    "MultiMemoryExpressSpecification", "OptionQuote", "ParameterFit", "ParameterManager", "PathGeneratorParameter",
    "PayoffStructure", "PdePricingParameter", "Period", "PiecewiseLinearRegression1DParameter",
    "PolynomialRegression1DParameter", "PreprocessingParameter", "PricingParameter", "PricingRequest",
    "PricingResults", "ProjectToCorrelation", "QuoteTable", "RBFRegressionParameter", "RainbowSpecification",
    "RegisterAll", "RegressionBaseParameter", "RiskControlStrategy", "RollConvention",
    "SimpleHolidayCalendar", "SpecificationManager", "SpotInterface", "StochasticVolMonteCarloPricingData",
    "SurvivalCurve", "SwapCurve", "SwapIndex", "SwaptionData", "SwigPyIterator", "VolatilityCalibrationData",
    "VolatilityCalibrationRequest", "VolatilityCalibrationResult", "VolatilityCalibrator",
    "VolatilityCalibratorBackboneParameter", "VolatilityCalibratorGridParameter",
    "VolatilityCalibratorParameter", "VolatilityCalibratorSSVIParameter", "VolatilityParametrization",
    "VolatilityParametrizationFlat", "VolatilityParametrizationSSVI", "VolatilityParametrizationTerm",
    "VolatilityParametrizationTimeSlice", "VolatilitySurface", "VolatilitySurfaceBucketShifted",
    "gregorian_date", "mapStringDouble", "mapSwapCurves", "mapSwapCurvesNonConst", "ptime", "ptimePtr",
    "setGregDate", "time_duration", "vectorBasePricingData", "vectorBaseSpecification",
    "vectorBlack76PricingData", "vectorBool", "vectorCalibrationSwaptionPtr",
    "vectorCalibrationSwaptionPtrNonConst", "vectorCallPut", "vectorConstModel", "vectorConstVolatilities",
    "vectorConversion", "vectorCouponDescription", "vectorDouble", "vectorHolidayCalendar", "vectorInt",
    "vectorLocalVolPdePricingData", "vectorPTime", "vectorParameterFit", "vectorString", "vectorSwaptionData", "vectorVectorDouble",
    "vectorVectorPTime",
]

# Methods, static methods and attributes that Python reaches, per class.
MEMBERS = {
    "AmericanVanillaSpecification": [
        "getClassName", "convertIntoBarrierSpecification"],
    "AsianRiskControlPricingData": [
        "getClassName", "spec", "vol", "dsc", "model", "param", "fxVol", "qtoCorr", "spotFixings",
        "indexFixings", "lastWeight", "currentRCI"],
    "AsianRiskControlSpecification": [
        "getClassName"],
    "AsianVanillaSpecification": [
        "getClassName"],
    "BarrierDefinition": [
        "getClassName"],
    "BarrierPayoff": [
        "getClassName"],
    "BarrierSchedule": [
        "addUpBarrier", "addDownBarrier", "getClassName"],
    "BarrierSpecification": [
        "getClassName"],
    "BaseCalibrationData": [
        "getClassName", "load", "save", "calDate", "calibrator", "calibrationRequest"],
    "BaseCalibrator": [
        "getCalibrationData", "calibrate"],
    "BaseDatedCurve": [
        "value"],
    "BaseInterface": [
        "clearCache", "addObject", "getObject"],
    "BaseModel": [
        "getObjectId", "getParameters", "setParameters", "getParameterDescripion", "getClassName",
        "getModelType", "getDayCounterName", "load", "save"],
    "BaseObject": [
        "getObjectId", "getType", "getCategory"],
    "BasePricer": [
        "getClassName", "price", "getPricingData"],
    "BasePricingData": [
        "getClassName", "load", "save", "valDate", "pricer", "pricingRequest"],
    "BaseSpecification": [
        "getObjectId", "getIssuer", "getClassName", "getExpiry", "getSecuritizationLevel", "getProductType",
        "getCurrency", "load", "save"],
    "BaseUnderlying": [
        "setCurrency", "getClassName", "getType", "fullName", "quoteKey", "volDc", "volKey"],
    "Black76PricingData": [
        "getClassName", "create_from", "spec", "vol", "dsc", "param"],
    "BondPricer": [
        "getClassName", "computeZSpread", "price"],
    "BondPricingData": [
        "getClassName", "spec", "discountCurve", "fixingCurve", "sc", "recoveryCurve", "param", "pastFixing"],
    "BondPricingParameter": [
        "getClassName", "useJLT"],
    "BondQuoteTable": [
        "getClassName"],
    "BondSpecification": [
        "getClassName", "getCouponSchedule", "getNotional", "hasFloat", "getFloatingRateUnderlying"],
    "CalibrationRequest": [
        "getClassName", "getCalibrationTime", "setCalibrationData", "getCalibrationData"],
    "CalibrationResult": [
        "getClassName"],
    "CalibrationStorage": [
        "add", "get"],
    "CalibrationSwaption": [
        "createSwaption"],
    "MarketDataQualityScore": [
        "getObjectiveValue", "getRmsError", "getNumberOfQuotes"],
    "CallableBondPdePricingData": [
        "getClassName", "spec", "riskfreeCurve", "model", "recovery", "sc", "param", "issuerRating",
        "transition", "pastFixing"],
    "CallableBondPdePricingParameter": [
        "getClassName", "nTimeStepsPerYear", "nSpotSteps", "model", "includeTransition"],
    "CallableBondSpecification": [
        "getClassName"],
    "CashflowSlices": [
        "cashflowSlices"],
    "Clonable": [
        "getClassName", "getString"],
    "ComboPricingData": [
        "getClassName", "addPricingData", "getLocalVolPdePricingData", "create_from", "spec", "pricingData"],
    "ComboSpecification": [
        "getClassName", "getMemberSpecs", "getMemberWeights"],
    "ConvertibleBondSpecification": [
        "convertToBarrierSpecification"],
    "CouponDescription": [
        "isFixedCoupon", "getFixingUdl", "getPaymentDate", "getFixingDate", "getCashflowFixedCoupon",
        "getCashflowSpread", "getCashflowFloatCoupon", "getAccrualStart", "getAccruelEnd", "getAccrualPeriod",
        "getFloatingStart", "getFloatingEnd", "getFloatingCap", "getFloatingFloor", "getFixedCoupon"],
    "CubicSplineRegressionParameter": [
        "alpha", "allowExtrapolation"],
    "Currency": [
        "toString"],
    "DataTable": [
        "addDoubleColumn", "addStringColumn", "addDateColumn", "nRows", "nColumns", "getCellInformation",
        "getHeaderInformations", "getColumnDataType", "writeCSV"],
    "DatedCurve": [
        "value", "getDayCounter", "getDayCounterType", "getInterpolationType", "getExtrapolationType",
        "getNodeDates", "getNodeValues", "getClassName"],
    "DayCounter": [
        "yf", "getType", "yf_Act365Fixed", "fromYf_Act365Fixed"],
    "DepositSpecification": [
        "getClassName"],
    "DiscountCurve": [
        "getDataTable", "value", "zeroRate", "forwardShortRate", "valueFwd", "getDayCounter",
        "getDayCounterType", "getInterpolationType", "getExtrapolationType", "getNodeDates", "getNodeValues",
        "getClassName"],
    "DividendTable": [
        "getExDates", "getPayDates", "getCashDivs", "getYieldDivs", "getTaxFactors", "getDataTable",
        "getClassName"],
    "EquityForwardCurve": [
        "getClassName"],
    "EquityOptionQuoteTable": [
        "getExpiries", "getClassName"],
    "EquityUnderlying": [
        "issuerId", "borrowKey", "survivalKey", "divKey", "irKey"],
    "EuropeanVanillaSpecification": [
        "getClassName", "getUdlId", "getStrike", "getShareRatio", "getOptionType"],
    "ExerciseSchedule": [
        "getClassName"],
    "ExpressPlusSpecification": [
        "getClassName", "convertIntoRainbowSpecification"],
    "FixingTable": [
        "getClassName", "add"],
    "ForwardCalibrationData": [
        "getClassName", "quoteTable", "fwdCurve", "dsc", "param", "targetId"],
    "ForwardCalibrationRequest": [
        "getClassName", "udlId", "quoteTableId", "targetId", "paramId"],
    "ForwardCalibrationResult": [
        "getClassName", "bc", "fwd"],
    "ForwardCalibrator": [
        "getClassName", "calibrate"],
    "ForwardCalibratorParameter": [
        "getClassName", "scaler", "atmScoreMax", "maxIter"],
    "ForwardCurve": [
        "value", "SV", "getClassName", "getRefSpot", "getIR", "getBC", "getSC", "getDIV",
        "discountedFutureCashDivs", "proportionalGrowthFactor"],
    "FxForwardCurve": [
        "getClassName"],
    "FxForwardQuoteTable": [
        "getClassName"],
    "FxOptionQuoteTable": [
        "getConvexityType", "getDeltaType", "getSpotDeltaBoundary", "getClassName"],
    "FxUnderlying": [
        "setBaseCurrency", "quoteCurrIrKey", "baseCurrIrKey", "survivalKey"],
    "HolidayCalendar": [
        "isHoliday", "getClassName"],
    "HullWhiteCalibrationParameter": [
        "getClassName", "lmParams_"],
    "HullWhiteCalibrationResult": [
        "getParams", "getR2", "getSwaptionData", "getNSwaptions", "getSwaptionMarketPrice",
        "getSwaptionCalibratedPrice", "getSwaptionMarketVola", "getSwaptionCalibratedVola", "getParameterFits",
        "getUndeterminedParameters"],
    "ParameterFit": [
        "parameter", "start", "reachedBy", "fitted", "value", "describe"],
    "HullWhiteCalibrator": [
        "calibrateImpl"],
    "HullWhiteParametersConstCoeff": [
        "getKappa", "getSigma"],
    "HullWhiteParametersPwConstCoeff": [
        "getKappa", "getSigma", "getGrid"],
    "InMemoryCache": [
        "getClassName"],
    "InMemoryInterface": [
        "addObject"],
    "InflationIndexForwardCurve": [
        "value", "getInterpolationMethod", "getClassName"],
    "InflationLinkedBondPricer": [
        "getClassName", "price"],
    "InflationLinkedBondPricingData": [
        "getClassName", "inflationFwdCurve", "inflationFixingReference1", "inflationFixingReference2",
        "inflationFixing1", "inflationFixing2"],
    "InflationLinkedBondSpecification": [
        "getClassName", "getInflationLag", "getInflationInterpolation", "getInflationIndex",
        "getReferenceInflationIndexDate", "getDeflationProtection"],
    "InterestRateBasisSwapSpecification": [
        "getClassName"],
    "InterestRateFutureSpecification": [
        "getClassName"],
    "InterestRateSwapFloatLegPricingData": [
        "fixingCurve"],
    "InterestRateSwapLegPricingData": [
        "spec", "discountCurve", "fxRate", "weight"],
    "InterestRateSwapPricingData": [
        "getClassName", "setCurr", "addLegData", "legPricingData", "param", "swapCurr"],
    "InterestRateSwapPricingParameter": [
        "getClassName", "fixingGracePeriod"],
    "InterestRateSwapSpecification": [
        "getClassName", "getPayLeg", "getReceiveLeg"],
    "Interpolation1D": [
        "compute", "interpolationType", "extrapolationType"],
    "InterpolationHagan1D": [
        "compute"],
    "InterpolationHagan1D_DF": [
        "compute"],
    "InterpolationLinear1D": [
        "compute"],
    "InterpolationMonotoneSpline1D": [
        "compute"],
    "InterpolationNaturalSpline1D": [
        "compute"],
    "IrFixedLegSpecification": [
        "getType"],
    "IrFloatLegSpecification": [
        "getType"],
    "IrSwapLegSpecification": [
        "getType"],
    "Issuer": [
        "getFullName", "getSector", "getCountry", "getRating", "getClassName"],
    "IssuerToCreditMapping": [
        "getRecovery", "getRecoveryId", "getClusterKeys", "getTransitionMatrix", "getSurvivalCurve",
        "getTransitionId", "getSurvivalId", "addCluster", "removeCluster", "getCluster", "getClassName", "load",
        "save"],
    "LevenbergMarquardtParameter": [
        "maxIter", "fTol", "xTol", "gTol", "epsfcn", "maxFEval"],
    "LiborCurve": [
        "getClassName"],
    "LocalVolMonteCarloPricingData": [
        "getClassName", "setCorrelations", "getCorrelations", "spec", "vols", "qtoCorrs", "fxVols", "dsc",
        "param", "correlationModel"],
    "LocalVolPdePricer": [
        "getClassName", "calcImpliedVol", "keptGridBytes"],
    "LocalVolPdePricingData": [
        "getClassName", "create_from", "spec", "vol", "dsc", "param", "fxVol", "qtoCorr"],
    "Logger": [
        "setLogFile", "setLogLevel"],
    "MarketDataManager": [
        "setCalcDate", "clearMarketDataCache", "getMarketDataInterface", "getEnvironmentInterface",
        "getEquityUnderlying", "getIrUnderlying", "getForwardCurve", "getVolatilitySurface", "getSpot",
        "getDefaultDiscountCurve", "getIssuerToCreditMapping", "getIssuer", "getSurvivalCurve",
        "getVolatilityObject", "getFxUnderlying", "getUnderlyingType", "getDefaultIrUnderlying",
        "getDividendTable", "getDiscountCurve", "getEquityOptionQuoteTable", "getFxForwardQuoteTable",
        "getFxOptionQuoteTable", "getCurrency", "getRecovery"],
    "MarketDataObject": [
        "getRefDate", "setScore", "getScore"],
    "MemoryExpressSpecification": [
        "getClassName", "convertIntoRainbowSpecification", "convertIntoComboSpecification"],
    "MonteCarloPricingParameter": [
        "getClassName", "mcParam"],
    "MultiMemoryExpressSpecification": [
        "getClassName", "convertIntoRainbowSpecification"],
    "OptionQuote": [
        "midCall", "midPut", "isValid", "UNDEFINED", "bidCall", "bidPut", "askCall", "askPut", "strike"],
    "ParameterManager": [
        "getParameterInterface", "getCalibrationParameter", "getPricingParameter"],
    "PathGeneratorParameter": [
        "getClassName", "numberOfSimulations", "numberOfTimeStepsPerYear", "maxNumThreads",
        "numberOfCheckpoints", "includeSimTimesInCheckpoints", "rngSeed"],
    "PayoffStructure": [
        "getClassName", "getPayoffSpots", "getPayoffValues"],
    "PdePricingParameter": [
        "getClassName", "nTimeStepsPerYear", "nStdDev", "nStdDevLimit", "nSpotSteps",
        "nEulerStepsAfterSingularity", "minEulerDomainAfterSingularity", "exceptionBarrierNotInGrid",
        "splineLambda"],
    "Period": [
        "getNumYears", "getNumMonths", "getNumDays", "calcBoostEndDate", "buildFromString"],
    "PiecewiseLinearRegression1DParameter": [
        "smoothnessPenalty", "nGridPoints"],
    "PolynomialRegression1DParameter": [
        "degree"],
    "PreprocessingParameter": [
        "getClassName", "minExpiry", "maxExpiry", "maxCallMoneyness", "minCallMoneyness", "maxPutMoneyness",
        "minPutMoneyness", "minNumberOfQuotesPerExpiry", "targetNumberOfPutQuotesPerExpiry",
        "targetNumberOfCallQuotesPerExpiry", "exceptionLMNotConverged", "dilateSettleQuotes", "atmfVolSpread",
        "wingVolSpread"],
    "PricingParameter": [
        "getClassName", "spotShift", "volShift", "numDaysTimeShift", "rateShift", "spotMinSpline",
        "spotMaxSpline", "nSplinePoints"],
    "PricingRequest": [
        "getClassName", "setGridSizes", "setDeltaGamma", "setTheta", "setVega", "setVanna",
        "setMacaulayDuration", "setZSpread", "setYTM", "setConvexity", "setRho", "setCleanPrice",
        "setVegaScale", "setRhoScale", "setThetaScale", "setSpline", "setCashflowTimes", "setPricingData",
        "setAdditionalInformation"],
    "PricingResults": [
        "getClassName", "getPrice", "getPriceStdError", "getMacaulayDuration", "getRho", "getCleanPrice",
        "getForward", "getTheta", "getYTM", "getConvexity", "getInsId", "getCashflowSlices", "getCurrency",
        "getDelta1D", "getGamma1D", "getVega1D", "getVanna1D", "getDeltas", "getVegas", "getSplineX",
        "getSplineY", "getSpot", "load", "save"],
    "ProjectToCorrelation": [
        "projectToCorrelationMatrix"],
    "QuoteTable": [
        "getUdlId", "getIssuer", "getRefSpot", "getDataTable", "getSecLevel", "getCurrency", "getClassName"],
    "RBFRegressionParameter": [
        "includeLinearFunctions", "nCenters", "scalingFactor"],
    "RainbowSpecification": [
        "getClassName"],
    "RiskControlStrategy": [
        "getClassName"],
    "RollConvention": [
        "toString"],
    "SimpleHolidayCalendar": [
        "setWeekdayAsHoliday", "setHolidays", "getClassName"],
    "SpecificationManager": [
        "addSpecification", "prepareObjects", "prepareAllObjects", "getSpecification", "getSpecifications"],
    "SpotInterface": [
        "getReferenceSpot", "getReferenceFxSpot"],
    "StochasticVolMonteCarloPricingData": [
        "getClassName", "setSpotVarianceCorrelations", "setVarianceVarianceCorrelations", "models"],
    "SurvivalCurve": [
        "value", "getDayCounterType", "getDayCounter", "getNodeDates", "getNodeValues", "getClassName"],
    "SwapCurve": [
        "getClassName", "getSwapRate"],
    "SwaptionData": [
        "marketPrice", "calibratedPrice", "marketVola", "calibratedVola"],
    "VolatilityCalibrationData": [
        "getClassName", "quoteTable", "fwdCurve", "dsc", "startVol", "param", "targetId"],
    "VolatilityCalibrationRequest": [
        "getClassName", "udlId", "quoteTableId", "targetId", "paramId"],
    "VolatilityCalibrationResult": [
        "getClassName", "score", "vol", "quoteTable"],
    "VolatilityCalibrator": [
        "getClassName", "calibrate", "computeImpliedVols", "preprocessQuotes", "postprocessQuotes",
        "generateCheckReport", "writeVolFile"],
    "VolatilityCalibratorBackboneParameter": [
        "getCalibType", "getClassName"],
    "VolatilityCalibratorGridParameter": [
        "getCalibType", "getClassName", "problemType", "solverEps", "minVol", "maxVol", "closeToBid",
        "useFixedGrid", "minStrike", "maxStrike", "nStrikes", "strikeInterpolation", "nSmoothingSteps",
        "convexityCondition", "calendarSpreadCondition"],
    "VolatilityCalibratorParameter": [
        "getCalibType", "getClassName", "americanAsEuropean", "nSpotStepsImpliedVol",
        "nTimeStepsPerYearImpliedVol", "calibrateToVols", "spreadDependentWeights", "prepParam"],
    "VolatilityCalibratorSSVIParameter": [
        "getCalibType", "getClassName", "lmParam"],
    "VolatilityParametrization": [
        "calcImpliedVol", "getClassName"],
    "VolatilityParametrizationFlat": [
        "calcImpliedVol"],
    "VolatilityParametrizationSSVI": [
        "getRho", "getEta", "getGamma", "calcImpliedVol", "getClassName", "fromVolParametrization"],
    "VolatilityParametrizationTerm": [
        "calcImpliedVol", "getExpiryTimes", "getAtmfVols", "getClassName"],
    "VolatilityParametrizationTimeSlice": [
        "calcImpliedVol", "getClassName"],
    "VolatilitySurface": [
        "getCalibrationDate", "getForwardCurve", "calcImpliedVol", "getDayCounter", "getVolParametrization",
        "getDayCounterType", "getBackBone", "getClassName", "load", "save",
        "createVolatilitySurfaceShiftedFwd"],
    "VolatilitySurfaceBucketShifted": [
        "setRBF", "setSimpleExponentialLocalSupport", "setBucket", "getClassName"],
}

# The integer constants of the extension module with their values.
CONSTANTS = {
    "SHARED_PTR_DISOWN": 0,
    "_ExtrapolationType_NONE": 0, "_ExtrapolationType_CONSTANT": 1, "_ExtrapolationType_LINEAR": 2,
    "_ExtrapolationType_LINEARLOG": 3, "_ExtrapolationType_CONSTANT_DF": 4,
    "_InterpolationType_CONSTANT": 0, "_InterpolationType_LINEAR": 1, "_InterpolationType_LINEARLOG": 2,
    "_InterpolationType_CONSTRAINED_SPLINE": 3, "_InterpolationType_HAGAN": 4, "_InterpolationType_HAGAN_DF": 5,
    "DayCounter__Type_UNDEF": 0, "DayCounter__Type_ActAct": 1, "DayCounter__Type_Act365Fixed": 2,
    "DayCounter__Type_Act360": 3, "DayCounter__Type_ThirtyU360": 4, "DayCounter__Type_ThirtyE360": 5,
    "DayCounter__Type_Act252": 6,
    "RollConvention__Type_Following": 0, "RollConvention__Type_ModifiedFollowing": 1,
    "RollConvention__Type_ModifiedFollowingEOM": 2, "RollConvention__Type_Preceding": 3,
    "RollConvention__Type_ModifiedPreceding": 4, "RollConvention__Type_Unadjusted": 5,
    "HullWhiteCalibrator__Method_ConstantParameters": 0, "HullWhiteCalibrator__Method_PwConstantParameters": 1,
}

MODULE_FUNCTIONS = [
    "calcEuropeanCallPrice", "calcEuropeanCallDelta", "calcEuropeanPutPrice", "calcEuropeanPutDelta",
    "calcEuropeanDigitalPutPrice", "calcEuropeanDigitalCallPrice", "calcImpliedVol", "computeRealStrike",
    "computeXStrike", "calcATMStrike", "calcATMDelta", "calcFxOptionCallDelta", "calcFxOptionPutDelta",
    "calcFxOptionCallStrike", "calcFxOptionPutStrike", "setEnumClass", "getEnumClassContainer",
    "setEnumClassContainer",
]

# Static methods that the module also offers as flat functions, class name and
# method name joined by an underscore, beside the class's own static method.
FLAT_STATIC_FUNCTIONS = {
    "ComboPricingData_create_from": ("ComboPricingData", "create_from"),
    "LocalVolPdePricingData_create_from": ("LocalVolPdePricingData", "create_from"),
    "Black76PricingData_create_from": ("Black76PricingData", "create_from"),
    "ProjectToCorrelation_projectToCorrelationMatrix": ("ProjectToCorrelation", "projectToCorrelationMatrix"),
    "VolatilityParametrizationSSVI_fromVolParametrization": ("VolatilityParametrizationSSVI",
                                                             "fromVolParametrization"),
}


def test_every_proxy_class_is_a_class_of_the_module():
    missing = [name for name in PROXY_CLASSES if not isinstance(getattr(ts, name, None), type)]
    assert missing == []
    unregistered = [name for name in PROXY_CLASSES if not hasattr(_tessrin_swig, name + "_swigregister")]
    assert unregistered == []


def test_every_listed_member_is_reachable_from_its_class():
    missing = {cls: [m for m in names if not hasattr(getattr(ts, cls), m)] for cls, names in MEMBERS.items()}
    assert {cls: names for cls, names in missing.items() if names} == {}


def test_module_functions_are_callable():
    assert [name for name in MODULE_FUNCTIONS if not callable(getattr(ts, name, None))] == []
    assert callable(_tessrin_swig.SWIG_PyInstanceMethod_New)


def test_flat_static_functions_are_the_static_methods():
    assert [name for name in FLAT_STATIC_FUNCTIONS if not callable(getattr(ts, name, None))] == []
    # Casts that share the object; None, or for combinations an error, for other data.
    data = ts.LocalVolPdePricingData()
    data.pricer = "LocalVolPdePricer"
    same = ts.LocalVolPdePricingData_create_from(data)
    same.pricer = "changed"
    assert data.pricer == "changed"
    assert ts.Black76PricingData_create_from(data) is None
    with pytest.raises(RuntimeError, match="^Exception Could not cast to ComboPricingData."):
        ts.ComboPricingData_create_from(data)
    valid = [[1.0, 0.3], [0.3, 1.0]]
    assert ts.ProjectToCorrelation_projectToCorrelationMatrix(valid, [], []) == \
        ts.ProjectToCorrelation.projectToCorrelationMatrix(valid, [], [])
    ssvi = ts.VolatilityParametrizationSSVI([0.5, 1.0], [0.2, 0.2], -0.3, 0.5, 0.5)
    back = ts.VolatilityParametrizationSSVI_fromVolParametrization(ssvi)
    assert (back.getRho(), back.getEta(), back.getGamma()) == (-0.3, 0.5, 0.5)


def test_integer_constants_have_their_values():
    assert {name: getattr(_tessrin_swig, name, None) for name in CONSTANTS} == CONSTANTS


def test_enum_classes_carry_the_constants_values():
    for enum_class, prefix in [(ts.DayCounterType, "DayCounter__Type_"),
                               (ts.RollConventionType, "RollConvention__Type_"),
                               (ts.InterpolationType, "_InterpolationType_"),
                               (ts.ExtrapolationType, "_ExtrapolationType_"),
                               (ts.HullWhiteCalibratorMethod, "HullWhiteCalibrator__Method_")]:
        values = {name[len(prefix):]: value for name, value in CONSTANTS.items() if name.startswith(prefix)}
        assert {member.name: member.value for member in enum_class} == values


def test_undefined_quote_marker_is_one_process_wide_value():
    assert ts.cvar.OptionQuote_UNDEFINED == -1.0
    assert _tessrin_swig.OptionQuote_UNDEFINED_get() == -1.0
    try:
        ts.cvar.OptionQuote_UNDEFINED = -2.0
        assert _tessrin_swig.OptionQuote_UNDEFINED_get() == -2.0
        assert not ts.OptionQuote.isValid(-2.0)
    finally:
        _tessrin_swig.OptionQuote_UNDEFINED_set(-1.0)
    assert ts.cvar.OptionQuote_UNDEFINED == -1.0


@pytest.mark.parametrize("container", [
    ts.vectorDouble, ts.vectorInt, ts.vectorString, ts.vectorBool, ts.vectorPTime, ts.vectorVectorDouble,
    ts.vectorBlack76PricingData, ts.vectorConstVolatilities, ts.vectorConstModel,
    ts.vectorCalibrationSwaptionPtr, ts.vectorCalibrationSwaptionPtrNonConst,
])
def test_front_and_back_of_an_empty_vector_raise(container):
    empty = container()
    for end in (empty.front, empty.back):
        with pytest.raises(IndexError, match="of an empty container"):
            end()


def test_front_and_back_of_a_filled_vector():
    values = ts.vectorDouble([1.5, 2.5, 3.5])
    assert (values.front(), values.back()) == (1.5, 3.5)
    flags = ts.vectorBool([True, False])
    assert (flags.front(), flags.back()) == (True, False)


def test_bare_calibration_swaption_pointer_is_empty():
    pointer = ts.CalibrationSwaptionPtr()
    assert isinstance(pointer, ts.CalibrationSwaptionPtr)
    assert [name for name in dir(pointer) if not name.startswith("_") and name != "this" and name != "thisown"] == []


def test_non_const_swap_curve_map_keys_by_tenor():
    curves = ts.mapSwapCurvesNonConst()
    assert len(curves) == 0 and not curves.has_key(ts.Period(0, 6, 0))


def test_instance_method_wrapper_binds_a_function_to_instances():
    class Holder:
        pass

    Holder.twice = _tessrin_swig.SWIG_PyInstanceMethod_New(lambda self, x: 2 * x)
    assert Holder().twice(21) == 42
    with pytest.raises(TypeError):
        _tessrin_swig.SWIG_PyInstanceMethod_New()
