"""Shared fixtures: a scratch key store for each test that asks for one."""

import pytest


@pytest.fixture
def key_store(tmp_path, monkeypatch):
    """Points the library's key store at a file of the test's own folder."""
    path = tmp_path / "registry.sqlite3"
    monkeypatch.setenv("SETWICK_REGISTRY", str(path))
    return path
