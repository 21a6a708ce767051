# SPDX-License-Identifier: MIT

# Makes the folder a user unzips and runs: mogurappa.exe, the Qt libraries and plugins it needs
# (windeployqt), Qt's Japanese translations and the program's own (translations\qtbase_ja.qm and
# mogurappa_ja.qm), the Visual C++ runtime as plain DLLs, and mogurappa-VERSION-windows-x64.zip
# of it all. Windows only, after the Release build of the `windows` preset:
#
#   cmake --preset windows
#   cmake --build --preset windows
#   powershell -ExecutionPolicy Bypass -File scripts\deploy-windows.ps1
#
# QTDIR names the Qt kit (as for the preset), e.g. C:\Qt\6.5.3\msvc2019_64. Run it from a
# "Developer PowerShell for VS 2022" so that the Visual C++ runtime DLLs are found and copied.
[CmdletBinding()]
param(
  [string]$BuildDir = (Join-Path $PSScriptRoot '..\build\windows'),
  [string]$QtDir = $env:QTDIR,
  [string]$OutDir = ''
)

$ErrorActionPreference = 'Stop'

function Fail([string]$message) {
  Write-Error $message
  exit 1
}

if (-not $QtDir) { Fail 'QTDIR is not set: point it at the Qt kit, e.g. C:\Qt\6.5.3\msvc2019_64.' }
$windeployqt = Join-Path $QtDir 'bin\windeployqt.exe'
if (-not (Test-Path $windeployqt)) { Fail "windeployqt not found at $windeployqt." }
$translation = Join-Path $QtDir 'translations\qtbase_ja.qm'
if (-not (Test-Path $translation)) { Fail "Qt's Japanese translations not found at $translation." }

# The program of the Release configuration, wherever the build put it.
$exe = Get-ChildItem -Path $BuildDir -Recurse -Filter 'mogurappa.exe' |
  Where-Object { $_.Directory.Name -eq 'Release' } |
  Select-Object -First 1
if (-not $exe) { Fail "mogurappa.exe not found under ${BuildDir}: build the windows preset first." }

# The project's version, from the build's cache, names the folder and the zip.
$cache = Join-Path $BuildDir 'CMakeCache.txt'
if (-not (Test-Path $cache)) { Fail "$cache not found: configure the windows preset first." }
$version = (Select-String -Path $cache -Pattern '^CMAKE_PROJECT_VERSION:STATIC=(.+)$' |
  Select-Object -First 1).Matches.Groups[1].Value
if (-not $version) { Fail "No CMAKE_PROJECT_VERSION in $cache." }
if (-not $OutDir) { $OutDir = Join-Path $PSScriptRoot "..\dist\mogurappa-$version-windows-x64" }

# A fresh folder each time, so nothing of an older build is shipped.
if (Test-Path $OutDir) { Remove-Item -Recurse -Force $OutDir }
New-Item -ItemType Directory -Path $OutDir | Out-Null
Copy-Item $exe.FullName $OutDir
$deployed = Join-Path $OutDir 'mogurappa.exe'

# Qt's libraries and plugins. Translations are placed by hand below: only Japanese, in the
# translations folder where the program looks first. The compiler runtime goes in as plain DLLs
# below, not as the installer windeployqt would otherwise add, which a user would have to run.
& $windeployqt --release --no-translations --no-compiler-runtime --no-system-d3d-compiler --no-opengl-sw --dir $OutDir $deployed
if ($LASTEXITCODE -ne 0) { Fail "windeployqt failed with exit code $LASTEXITCODE." }
New-Item -ItemType Directory -Path (Join-Path $OutDir 'translations') | Out-Null
Copy-Item $translation (Join-Path $OutDir 'translations')
# The program's own, which the build made beside the program's folder.
$own = Get-ChildItem -Path $BuildDir -Recurse -Filter 'mogurappa_ja.qm' | Select-Object -First 1
if (-not $own) { Fail "mogurappa_ja.qm not found under ${BuildDir}: build the windows preset first." }
Copy-Item $own.FullName (Join-Path $OutDir 'translations')

# The Visual C++ runtime as plain DLLs, so that the folder runs without an installer.
if (-not $env:VCToolsRedistDir) {
  Fail 'VCToolsRedistDir is not set, so the Visual C++ runtime DLLs cannot be copied: run this from a Developer PowerShell for VS 2022.'
}
$crt = Get-ChildItem -Path (Join-Path $env:VCToolsRedistDir 'x64') -Directory -Filter 'Microsoft.VC*.CRT' |
  Select-Object -First 1
if (-not $crt) { Fail "No Microsoft.VC*.CRT folder under $env:VCToolsRedistDir\x64." }
Copy-Item (Join-Path $crt.FullName '*.dll') $OutDir

# What a user needs to start the window at all, and to see it drawn as a Windows program: the
# style plugin sits beside the platform plugin, or Qt falls back to its plain Windows 95 look.
foreach ($needed in @('mogurappa.exe', 'translations\qtbase_ja.qm', 'translations\mogurappa_ja.qm',
                      'platforms\qwindows.dll',
                      'styles\qwindowsvistastyle.dll', 'msvcp140.dll', 'vcruntime140.dll')) {
  if (-not (Test-Path (Join-Path $OutDir $needed))) { Fail "$needed is missing from $OutDir." }
}
if (Get-ChildItem -Path $OutDir -Filter 'vc_redist*.exe') { Fail 'The runtime installer was copied.' }

$zip = "$OutDir.zip"
if (Test-Path $zip) { Remove-Item -Force $zip }
Compress-Archive -Path $OutDir -DestinationPath $zip
Write-Host "Folder: $OutDir"
Write-Host "Zip:    $zip"
