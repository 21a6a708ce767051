@echo off
rem SPDX-License-Identifier: MIT
rem Makes the folder and .zip a user unzips and runs; see deploy-windows.ps1. Windows only.
powershell -NoProfile -ExecutionPolicy Bypass -File "%~dp0deploy-windows.ps1" %*
exit /b %ERRORLEVEL%
