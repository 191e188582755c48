import pytest

import tessrin_swig as ts


def test_default_and_named_constructors_carry_the_defaults():
    for param, expected_id in ((ts.LevenbergMarquardtParameter(), "LevenbergMarquardtParameter_DEFAULT"),
                               (ts.LevenbergMarquardtParameter("hw fit"), "hw fit")):
        assert param.getObjectId() == expected_id
        assert param.maxIter == 100
        assert param.maxFEval == 500
        assert (param.fTol, param.xTol, param.gTol, param.epsfcn) == (1e-7, 1e-7, 1e-7, 1e-7)


def test_identity_type_and_base_class():
    param = ts.LevenbergMarquardtParameter("p")
    assert isinstance(param, ts.BaseParameter)
    assert param.getClassName() == "LevenbergMarquardtParameter"
    assert param.getType() == "NUMERICAL_PARAMETER"
    assert param.getCategory() == "PARAMETER"


def test_attributes_are_writable_with_their_types():
    param = ts.LevenbergMarquardtParameter("p")
    param.maxIter = 200
    param.maxFEval = 3
    param.fTol = 1e-6
    param.xTol = 2e-6
    param.gTol = 3e-6
    param.epsfcn = 4e-6
    assert (param.maxIter, param.maxFEval) == (200, 3)
    assert isinstance(param.maxIter, int)
    assert (param.fTol, param.xTol, param.gTol, param.epsfcn) == (1e-6, 2e-6, 3e-6, 4e-6)
    with pytest.raises(TypeError):
        param.maxIter = 1.5
    with pytest.raises((TypeError, OverflowError)):
        param.maxFEval = 2 ** 40
