# Makes the folder a user unzips and runs: mogurappa.exe, the Qt libraries and plugins it needs
# (windeployqt), Qt's Japanese translations (qtbase_ja.qm) beside the executable, the compiler's
# runtime, and a .zip of it all. Windows only, after the Release build of the `windows` preset:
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
  [string]$OutDir = (Join-Path $PSScriptRoot '..\dist\mogurappa')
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

# A fresh folder each time, so nothing of an older build is shipped.
if (Test-Path $OutDir) { Remove-Item -Recurse -Force $OutDir }
New-Item -ItemType Directory -Path $OutDir | Out-Null
Copy-Item $exe.FullName $OutDir
$deployed = Join-Path $OutDir 'mogurappa.exe'

# Qt's libraries and plugins. Translations are placed by hand below: only Japanese, and beside
# the executable, where the program looks for them first.
& $windeployqt --release --no-translations --no-system-d3d-compiler --no-opengl-sw --dir $OutDir $deployed
if ($LASTEXITCODE -ne 0) { Fail "windeployqt failed with exit code $LASTEXITCODE." }
Copy-Item $translation $OutDir

# The Visual C++ runtime as plain DLLs, so that the folder runs without an installer. A MinGW kit
# needs none of this: windeployqt copies its runtime itself.
if ($env:VCToolsRedistDir) {
  $crt = Get-ChildItem -Path (Join-Path $env:VCToolsRedistDir 'x64') -Directory -Filter 'Microsoft.VC*.CRT' |
    Select-Object -First 1
  if ($crt) { Copy-Item (Join-Path $crt.FullName '*.dll') $OutDir }
} elseif (-not (Test-Path (Join-Path $OutDir 'libstdc++-6.dll'))) {
  Write-Warning 'VCToolsRedistDir is not set: the Visual C++ runtime DLLs were not copied. Run this from a Developer PowerShell for VS 2022.'
}

# What a user needs to start the window at all.
foreach ($needed in @('mogurappa.exe', 'qtbase_ja.qm', 'platforms\qwindows.dll')) {
  if (-not (Test-Path (Join-Path $OutDir $needed))) { Fail "$needed is missing from $OutDir." }
}

$zip = "$OutDir.zip"
if (Test-Path $zip) { Remove-Item -Force $zip }
Compress-Archive -Path $OutDir -DestinationPath $zip
Write-Host "Folder: $OutDir"
Write-Host "Zip:    $zip"
