VERSION 5.00
Object = "{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0"; "MSCOMCTL.OCX"
Object = "{F9043C88-F6F2-101A-A3C9-08002B2F49FB}#1.2#0"; "comdlg32.ocx"
Begin VB.Form Form1 
   Caption         =   "Form1"
   ClientHeight    =   7920
   ClientLeft      =   60
   ClientTop       =   345
   ClientWidth     =   6930
   LinkTopic       =   "Form1"
   ScaleHeight     =   7920
   ScaleWidth      =   6930
   StartUpPosition =   2  'CenterScreen
   Begin MSComDlg.CommonDialog CommonDialog1 
      Left            =   120
      Top             =   7320
      _ExtentX        =   847
      _ExtentY        =   847
      _Version        =   393216
   End
   Begin MSComctlLib.ListView ListView1 
      Height          =   5055
      Left            =   120
      TabIndex        =   0
      Top             =   120
      Width           =   6615
      _ExtentX        =   11668
      _ExtentY        =   8916
      View            =   3
      LabelEdit       =   1
      MultiSelect     =   -1  'True
      LabelWrap       =   0   'False
      HideSelection   =   0   'False
      AllowReorder    =   -1  'True
      GridLines       =   -1  'True
      _Version        =   393217
      ForeColor       =   -2147483640
      BackColor       =   -2147483643
      BorderStyle     =   1
      Appearance      =   1
      NumItems        =   200
      BeginProperty ColumnHeader(1) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field0"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(2) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field1"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(3) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field2"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(4) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field3"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(5) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field4"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(6) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field5"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(7) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field6"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(8) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field7"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(9) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field8"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(10) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field9"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(11) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field10"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(12) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field11"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(13) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field12"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(14) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field13"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(15) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field14"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(16) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field15"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(17) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field16"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(18) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field17"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(19) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field18"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(20) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field19"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(21) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field20"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(22) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field21"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(23) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field22"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(24) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field23"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(25) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field24"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(26) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field25"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(27) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field26"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(28) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field27"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(29) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field28"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(30) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field29"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(31) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field30"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(32) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field31"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(33) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field32"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(34) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field33"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(35) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field34"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(36) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field35"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(37) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field36"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(38) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field37"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(39) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field38"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(40) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field39"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(41) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field40"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(42) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field41"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(43) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field42"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(44) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field43"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(45) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field44"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(46) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field45"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(47) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field46"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(48) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field47"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(49) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field48"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(50) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field49"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(51) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field50"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(52) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field51"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(53) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field52"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(54) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field53"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(55) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field54"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(56) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field55"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(57) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field56"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(58) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field57"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(59) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field58"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(60) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field59"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(61) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field60"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(62) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field61"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(63) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field62"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(64) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field63"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(65) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field64"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(66) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field65"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(67) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field66"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(68) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field67"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(69) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field68"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(70) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field69"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(71) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field70"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(72) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field71"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(73) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field72"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(74) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field73"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(75) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field74"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(76) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field75"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(77) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field76"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(78) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field77"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(79) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field78"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(80) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field79"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(81) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field80"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(82) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field81"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(83) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field82"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(84) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field83"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(85) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field84"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(86) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field85"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(87) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field86"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(88) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field87"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(89) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field88"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(90) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field89"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(91) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field90"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(92) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field91"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(93) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field92"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(94) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field93"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(95) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field94"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(96) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field95"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(97) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field96"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(98) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field97"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(99) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field98"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(100) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field99"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(101) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field100"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(102) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field101"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(103) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field102"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(104) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field103"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(105) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field104"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(106) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field105"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(107) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field106"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(108) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field107"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(109) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field108"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(110) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field109"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(111) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field110"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(112) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field111"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(113) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field112"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(114) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field113"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(115) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field114"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(116) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field115"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(117) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field116"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(118) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field117"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(119) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field118"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(120) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field119"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(121) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field120"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(122) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field121"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(123) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field122"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(124) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field123"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(125) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field124"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(126) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field125"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(127) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field126"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(128) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field127"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(129) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field128"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(130) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field129"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(131) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field130"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(132) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field131"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(133) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field132"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(134) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field133"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(135) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field134"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(136) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field135"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(137) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field136"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(138) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field137"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(139) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field138"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(140) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field139"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(141) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field140"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(142) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field141"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(143) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field142"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(144) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field143"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(145) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field144"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(146) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field145"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(147) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field146"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(148) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field147"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(149) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field148"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(150) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field149"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(151) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field150"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(152) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field151"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(153) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field152"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(154) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field153"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(155) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field154"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(156) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field155"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(157) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field156"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(158) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field157"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(159) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field158"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(160) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field159"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(161) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field160"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(162) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field161"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(163) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field162"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(164) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field163"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(165) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field164"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(166) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field165"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(167) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field166"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(168) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field167"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(169) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field168"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(170) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field169"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(171) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field170"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(172) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field171"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(173) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field172"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(174) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field173"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(175) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field174"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(176) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field175"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(177) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field176"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(178) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field177"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(179) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field178"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(180) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field179"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(181) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field180"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(182) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field181"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(183) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field182"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(184) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field183"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(185) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field184"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(186) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field185"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(187) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field186"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(188) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field187"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(189) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field188"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(190) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field189"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(191) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field190"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(192) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field191"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(193) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field192"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(194) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field193"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(195) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field194"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(196) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field195"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(197) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field196"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(198) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field197"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(199) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field198"
         Object.Width           =   2540
      EndProperty
      BeginProperty ColumnHeader(200) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Field199"
         Object.Width           =   2540
      EndProperty
   End
   Begin VB.Menu MnuPopUpMenu 
      Caption         =   "PopUp Menu"
      Visible         =   0   'False
      Begin VB.Menu MnuFont 
         Caption         =   "Font"
      End
      Begin VB.Menu MnuGrid 
         Caption         =   "Grid"
      End
   End
End
Attribute VB_Name = "Form1"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
''Formquill 2026/03/04 05:06:07


'Please add the following component to run this form
'1. Microsoft Common Dialog Control 6.0, comdlg32.OCX
'2. Microsoft Windows Common Control 6.0 (SP6), MSCOMCTL.OCX

Dim Cn As New ADODB.Connection
Dim Rs As New ADODB.Recordset

Private Sub Form_Load()

        Dim connstr As String

        Dim SQL As String

        connstr = "Provider=SQLite;Data Source=/data/shop.db"
        Cn.Open connstr

        SQL = "select * from [Customers]"
        Rs.Open SQL, Cn, 1, 3
        
        Call CreateListView(Rs)
        
End Sub

Private Sub Form_Unload(Cancel As Integer)
    
    Rs.Close
    Cn.Close
    
    Set Rs = Nothing
    Set Cn = Nothing
    
End Sub

Private Sub CreateListView(ByVal Rs As ADODB.Recordset)
    
   Dim NewItem As ListItem
    
    On Error GoTo ErrorHandler
    
    MousePointer = vbHourglass
    
    With ListView1
    
        .ListItems.Clear
        Do Until Rs.EOF

            Set NewItem = .ListItems.Add(Rs.AbsolutePosition, , Rs(0))
            If IsNull(Rs(1)) = False Then
                NewItem.SubItems(1) = cstr(Rs(1))
            End If
            If IsNull(Rs(2)) = False Then
                NewItem.SubItems(2) = cstr(Rs(2))
            End If
            If IsNull(Rs(3)) = False Then
                NewItem.SubItems(3) = cstr(Rs(3))
            End If
            If IsNull(Rs(4)) = False Then
                NewItem.SubItems(4) = cstr(Rs(4))
            End If
            If IsNull(Rs(5)) = False Then
                NewItem.SubItems(5) = cstr(Rs(5))
            End If
            If IsNull(Rs(6)) = False Then
                NewItem.SubItems(6) = cstr(Rs(6))
            End If
            If IsNull(Rs(7)) = False Then
                NewItem.SubItems(7) = cstr(Rs(7))
            End If
            If IsNull(Rs(8)) = False Then
                NewItem.SubItems(8) = cstr(Rs(8))
            End If
            If IsNull(Rs(9)) = False Then
                NewItem.SubItems(9) = cstr(Rs(9))
            End If
            If IsNull(Rs(10)) = False Then
                NewItem.SubItems(10) = cstr(Rs(10))
            End If
            If IsNull(Rs(11)) = False Then
                NewItem.SubItems(11) = cstr(Rs(11))
            End If
            If IsNull(Rs(12)) = False Then
                NewItem.SubItems(12) = cstr(Rs(12))
            End If
            If IsNull(Rs(13)) = False Then
                NewItem.SubItems(13) = cstr(Rs(13))
            End If
            If IsNull(Rs(14)) = False Then
                NewItem.SubItems(14) = cstr(Rs(14))
            End If
            If IsNull(Rs(15)) = False Then
                NewItem.SubItems(15) = cstr(Rs(15))
            End If
            If IsNull(Rs(16)) = False Then
                NewItem.SubItems(16) = cstr(Rs(16))
            End If
            If IsNull(Rs(17)) = False Then
                NewItem.SubItems(17) = cstr(Rs(17))
            End If
            If IsNull(Rs(18)) = False Then
                NewItem.SubItems(18) = cstr(Rs(18))
            End If
            If IsNull(Rs(19)) = False Then
                NewItem.SubItems(19) = cstr(Rs(19))
            End If
            If IsNull(Rs(20)) = False Then
                NewItem.SubItems(20) = cstr(Rs(20))
            End If
            If IsNull(Rs(21)) = False Then
                NewItem.SubItems(21) = cstr(Rs(21))
            End If
            If IsNull(Rs(22)) = False Then
                NewItem.SubItems(22) = cstr(Rs(22))
            End If
            If IsNull(Rs(23)) = False Then
                NewItem.SubItems(23) = cstr(Rs(23))
            End If
            If IsNull(Rs(24)) = False Then
                NewItem.SubItems(24) = cstr(Rs(24))
            End If
            If IsNull(Rs(25)) = False Then
                NewItem.SubItems(25) = cstr(Rs(25))
            End If
            If IsNull(Rs(26)) = False Then
                NewItem.SubItems(26) = cstr(Rs(26))
            End If
            If IsNull(Rs(27)) = False Then
                NewItem.SubItems(27) = cstr(Rs(27))
            End If
            If IsNull(Rs(28)) = False Then
                NewItem.SubItems(28) = cstr(Rs(28))
            End If
            If IsNull(Rs(29)) = False Then
                NewItem.SubItems(29) = cstr(Rs(29))
            End If
            If IsNull(Rs(30)) = False Then
                NewItem.SubItems(30) = cstr(Rs(30))
            End If
            If IsNull(Rs(31)) = False Then
                NewItem.SubItems(31) = cstr(Rs(31))
            End If
            If IsNull(Rs(32)) = False Then
                NewItem.SubItems(32) = cstr(Rs(32))
            End If
            If IsNull(Rs(33)) = False Then
                NewItem.SubItems(33) = cstr(Rs(33))
            End If
            If IsNull(Rs(34)) = False Then
                NewItem.SubItems(34) = cstr(Rs(34))
            End If
            If IsNull(Rs(35)) = False Then
                NewItem.SubItems(35) = cstr(Rs(35))
            End If
            If IsNull(Rs(36)) = False Then
                NewItem.SubItems(36) = cstr(Rs(36))
            End If
            If IsNull(Rs(37)) = False Then
                NewItem.SubItems(37) = cstr(Rs(37))
            End If
            If IsNull(Rs(38)) = False Then
                NewItem.SubItems(38) = cstr(Rs(38))
            End If
            If IsNull(Rs(39)) = False Then
                NewItem.SubItems(39) = cstr(Rs(39))
            End If
            If IsNull(Rs(40)) = False Then
                NewItem.SubItems(40) = cstr(Rs(40))
            End If
            If IsNull(Rs(41)) = False Then
                NewItem.SubItems(41) = cstr(Rs(41))
            End If
            If IsNull(Rs(42)) = False Then
                NewItem.SubItems(42) = cstr(Rs(42))
            End If
            If IsNull(Rs(43)) = False Then
                NewItem.SubItems(43) = cstr(Rs(43))
            End If
            If IsNull(Rs(44)) = False Then
                NewItem.SubItems(44) = cstr(Rs(44))
            End If
            If IsNull(Rs(45)) = False Then
                NewItem.SubItems(45) = cstr(Rs(45))
            End If
            If IsNull(Rs(46)) = False Then
                NewItem.SubItems(46) = cstr(Rs(46))
            End If
            If IsNull(Rs(47)) = False Then
                NewItem.SubItems(47) = cstr(Rs(47))
            End If
            If IsNull(Rs(48)) = False Then
                NewItem.SubItems(48) = cstr(Rs(48))
            End If
            If IsNull(Rs(49)) = False Then
                NewItem.SubItems(49) = cstr(Rs(49))
            End If
            If IsNull(Rs(50)) = False Then
                NewItem.SubItems(50) = cstr(Rs(50))
            End If
            If IsNull(Rs(51)) = False Then
                NewItem.SubItems(51) = cstr(Rs(51))
            End If
            If IsNull(Rs(52)) = False Then
                NewItem.SubItems(52) = cstr(Rs(52))
            End If
            If IsNull(Rs(53)) = False Then
                NewItem.SubItems(53) = cstr(Rs(53))
            End If
            If IsNull(Rs(54)) = False Then
                NewItem.SubItems(54) = cstr(Rs(54))
            End If
            If IsNull(Rs(55)) = False Then
                NewItem.SubItems(55) = cstr(Rs(55))
            End If
            If IsNull(Rs(56)) = False Then
                NewItem.SubItems(56) = cstr(Rs(56))
            End If
            If IsNull(Rs(57)) = False Then
                NewItem.SubItems(57) = cstr(Rs(57))
            End If
            If IsNull(Rs(58)) = False Then
                NewItem.SubItems(58) = cstr(Rs(58))
            End If
            If IsNull(Rs(59)) = False Then
                NewItem.SubItems(59) = cstr(Rs(59))
            End If
            If IsNull(Rs(60)) = False Then
                NewItem.SubItems(60) = cstr(Rs(60))
            End If
            If IsNull(Rs(61)) = False Then
                NewItem.SubItems(61) = cstr(Rs(61))
            End If
            If IsNull(Rs(62)) = False Then
                NewItem.SubItems(62) = cstr(Rs(62))
            End If
            If IsNull(Rs(63)) = False Then
                NewItem.SubItems(63) = cstr(Rs(63))
            End If
            If IsNull(Rs(64)) = False Then
                NewItem.SubItems(64) = cstr(Rs(64))
            End If
            If IsNull(Rs(65)) = False Then
                NewItem.SubItems(65) = cstr(Rs(65))
            End If
            If IsNull(Rs(66)) = False Then
                NewItem.SubItems(66) = cstr(Rs(66))
            End If
            If IsNull(Rs(67)) = False Then
                NewItem.SubItems(67) = cstr(Rs(67))
            End If
            If IsNull(Rs(68)) = False Then
                NewItem.SubItems(68) = cstr(Rs(68))
            End If
            If IsNull(Rs(69)) = False Then
                NewItem.SubItems(69) = cstr(Rs(69))
            End If
            If IsNull(Rs(70)) = False Then
                NewItem.SubItems(70) = cstr(Rs(70))
            End If
            If IsNull(Rs(71)) = False Then
                NewItem.SubItems(71) = cstr(Rs(71))
            End If
            If IsNull(Rs(72)) = False Then
                NewItem.SubItems(72) = cstr(Rs(72))
            End If
            If IsNull(Rs(73)) = False Then
                NewItem.SubItems(73) = cstr(Rs(73))
            End If
            If IsNull(Rs(74)) = False Then
                NewItem.SubItems(74) = cstr(Rs(74))
            End If
            If IsNull(Rs(75)) = False Then
                NewItem.SubItems(75) = cstr(Rs(75))
            End If
            If IsNull(Rs(76)) = False Then
                NewItem.SubItems(76) = cstr(Rs(76))
            End If
            If IsNull(Rs(77)) = False Then
                NewItem.SubItems(77) = cstr(Rs(77))
            End If
            If IsNull(Rs(78)) = False Then
                NewItem.SubItems(78) = cstr(Rs(78))
            End If
            If IsNull(Rs(79)) = False Then
                NewItem.SubItems(79) = cstr(Rs(79))
            End If
            If IsNull(Rs(80)) = False Then
                NewItem.SubItems(80) = cstr(Rs(80))
            End If
            If IsNull(Rs(81)) = False Then
                NewItem.SubItems(81) = cstr(Rs(81))
            End If
            If IsNull(Rs(82)) = False Then
                NewItem.SubItems(82) = cstr(Rs(82))
            End If
            If IsNull(Rs(83)) = False Then
                NewItem.SubItems(83) = cstr(Rs(83))
            End If
            If IsNull(Rs(84)) = False Then
                NewItem.SubItems(84) = cstr(Rs(84))
            End If
            If IsNull(Rs(85)) = False Then
                NewItem.SubItems(85) = cstr(Rs(85))
            End If
            If IsNull(Rs(86)) = False Then
                NewItem.SubItems(86) = cstr(Rs(86))
            End If
            If IsNull(Rs(87)) = False Then
                NewItem.SubItems(87) = cstr(Rs(87))
            End If
            If IsNull(Rs(88)) = False Then
                NewItem.SubItems(88) = cstr(Rs(88))
            End If
            If IsNull(Rs(89)) = False Then
                NewItem.SubItems(89) = cstr(Rs(89))
            End If
            If IsNull(Rs(90)) = False Then
                NewItem.SubItems(90) = cstr(Rs(90))
            End If
            If IsNull(Rs(91)) = False Then
                NewItem.SubItems(91) = cstr(Rs(91))
            End If
            If IsNull(Rs(92)) = False Then
                NewItem.SubItems(92) = cstr(Rs(92))
            End If
            If IsNull(Rs(93)) = False Then
                NewItem.SubItems(93) = cstr(Rs(93))
            End If
            If IsNull(Rs(94)) = False Then
                NewItem.SubItems(94) = cstr(Rs(94))
            End If
            If IsNull(Rs(95)) = False Then
                NewItem.SubItems(95) = cstr(Rs(95))
            End If
            If IsNull(Rs(96)) = False Then
                NewItem.SubItems(96) = cstr(Rs(96))
            End If
            If IsNull(Rs(97)) = False Then
                NewItem.SubItems(97) = cstr(Rs(97))
            End If
            If IsNull(Rs(98)) = False Then
                NewItem.SubItems(98) = cstr(Rs(98))
            End If
            If IsNull(Rs(99)) = False Then
                NewItem.SubItems(99) = cstr(Rs(99))
            End If
            If IsNull(Rs(100)) = False Then
                NewItem.SubItems(100) = cstr(Rs(100))
            End If
            If IsNull(Rs(101)) = False Then
                NewItem.SubItems(101) = cstr(Rs(101))
            End If
            If IsNull(Rs(102)) = False Then
                NewItem.SubItems(102) = cstr(Rs(102))
            End If
            If IsNull(Rs(103)) = False Then
                NewItem.SubItems(103) = cstr(Rs(103))
            End If
            If IsNull(Rs(104)) = False Then
                NewItem.SubItems(104) = cstr(Rs(104))
            End If
            If IsNull(Rs(105)) = False Then
                NewItem.SubItems(105) = cstr(Rs(105))
            End If
            If IsNull(Rs(106)) = False Then
                NewItem.SubItems(106) = cstr(Rs(106))
            End If
            If IsNull(Rs(107)) = False Then
                NewItem.SubItems(107) = cstr(Rs(107))
            End If
            If IsNull(Rs(108)) = False Then
                NewItem.SubItems(108) = cstr(Rs(108))
            End If
            If IsNull(Rs(109)) = False Then
                NewItem.SubItems(109) = cstr(Rs(109))
            End If
            If IsNull(Rs(110)) = False Then
                NewItem.SubItems(110) = cstr(Rs(110))
            End If
            If IsNull(Rs(111)) = False Then
                NewItem.SubItems(111) = cstr(Rs(111))
            End If
            If IsNull(Rs(112)) = False Then
                NewItem.SubItems(112) = cstr(Rs(112))
            End If
            If IsNull(Rs(113)) = False Then
                NewItem.SubItems(113) = cstr(Rs(113))
            End If
            If IsNull(Rs(114)) = False Then
                NewItem.SubItems(114) = cstr(Rs(114))
            End If
            If IsNull(Rs(115)) = False Then
                NewItem.SubItems(115) = cstr(Rs(115))
            End If
            If IsNull(Rs(116)) = False Then
                NewItem.SubItems(116) = cstr(Rs(116))
            End If
            If IsNull(Rs(117)) = False Then
                NewItem.SubItems(117) = cstr(Rs(117))
            End If
            If IsNull(Rs(118)) = False Then
                NewItem.SubItems(118) = cstr(Rs(118))
            End If
            If IsNull(Rs(119)) = False Then
                NewItem.SubItems(119) = cstr(Rs(119))
            End If
            If IsNull(Rs(120)) = False Then
                NewItem.SubItems(120) = cstr(Rs(120))
            End If
            If IsNull(Rs(121)) = False Then
                NewItem.SubItems(121) = cstr(Rs(121))
            End If
            If IsNull(Rs(122)) = False Then
                NewItem.SubItems(122) = cstr(Rs(122))
            End If
            If IsNull(Rs(123)) = False Then
                NewItem.SubItems(123) = cstr(Rs(123))
            End If
            If IsNull(Rs(124)) = False Then
                NewItem.SubItems(124) = cstr(Rs(124))
            End If
            If IsNull(Rs(125)) = False Then
                NewItem.SubItems(125) = cstr(Rs(125))
            End If
            If IsNull(Rs(126)) = False Then
                NewItem.SubItems(126) = cstr(Rs(126))
            End If
            If IsNull(Rs(127)) = False Then
                NewItem.SubItems(127) = cstr(Rs(127))
            End If
            If IsNull(Rs(128)) = False Then
                NewItem.SubItems(128) = cstr(Rs(128))
            End If
            If IsNull(Rs(129)) = False Then
                NewItem.SubItems(129) = cstr(Rs(129))
            End If
            If IsNull(Rs(130)) = False Then
                NewItem.SubItems(130) = cstr(Rs(130))
            End If
            If IsNull(Rs(131)) = False Then
                NewItem.SubItems(131) = cstr(Rs(131))
            End If
            If IsNull(Rs(132)) = False Then
                NewItem.SubItems(132) = cstr(Rs(132))
            End If
            If IsNull(Rs(133)) = False Then
                NewItem.SubItems(133) = cstr(Rs(133))
            End If
            If IsNull(Rs(134)) = False Then
                NewItem.SubItems(134) = cstr(Rs(134))
            End If
            If IsNull(Rs(135)) = False Then
                NewItem.SubItems(135) = cstr(Rs(135))
            End If
            If IsNull(Rs(136)) = False Then
                NewItem.SubItems(136) = cstr(Rs(136))
            End If
            If IsNull(Rs(137)) = False Then
                NewItem.SubItems(137) = cstr(Rs(137))
            End If
            If IsNull(Rs(138)) = False Then
                NewItem.SubItems(138) = cstr(Rs(138))
            End If
            If IsNull(Rs(139)) = False Then
                NewItem.SubItems(139) = cstr(Rs(139))
            End If
            If IsNull(Rs(140)) = False Then
                NewItem.SubItems(140) = cstr(Rs(140))
            End If
            If IsNull(Rs(141)) = False Then
                NewItem.SubItems(141) = cstr(Rs(141))
            End If
            If IsNull(Rs(142)) = False Then
                NewItem.SubItems(142) = cstr(Rs(142))
            End If
            If IsNull(Rs(143)) = False Then
                NewItem.SubItems(143) = cstr(Rs(143))
            End If
            If IsNull(Rs(144)) = False Then
                NewItem.SubItems(144) = cstr(Rs(144))
            End If
            If IsNull(Rs(145)) = False Then
                NewItem.SubItems(145) = cstr(Rs(145))
            End If
            If IsNull(Rs(146)) = False Then
                NewItem.SubItems(146) = cstr(Rs(146))
            End If
            If IsNull(Rs(147)) = False Then
                NewItem.SubItems(147) = cstr(Rs(147))
            End If
            If IsNull(Rs(148)) = False Then
                NewItem.SubItems(148) = cstr(Rs(148))
            End If
            If IsNull(Rs(149)) = False Then
                NewItem.SubItems(149) = cstr(Rs(149))
            End If
            If IsNull(Rs(150)) = False Then
                NewItem.SubItems(150) = cstr(Rs(150))
            End If
            If IsNull(Rs(151)) = False Then
                NewItem.SubItems(151) = cstr(Rs(151))
            End If
            If IsNull(Rs(152)) = False Then
                NewItem.SubItems(152) = cstr(Rs(152))
            End If
            If IsNull(Rs(153)) = False Then
                NewItem.SubItems(153) = cstr(Rs(153))
            End If
            If IsNull(Rs(154)) = False Then
                NewItem.SubItems(154) = cstr(Rs(154))
            End If
            If IsNull(Rs(155)) = False Then
                NewItem.SubItems(155) = cstr(Rs(155))
            End If
            If IsNull(Rs(156)) = False Then
                NewItem.SubItems(156) = cstr(Rs(156))
            End If
            If IsNull(Rs(157)) = False Then
                NewItem.SubItems(157) = cstr(Rs(157))
            End If
            If IsNull(Rs(158)) = False Then
                NewItem.SubItems(158) = cstr(Rs(158))
            End If
            If IsNull(Rs(159)) = False Then
                NewItem.SubItems(159) = cstr(Rs(159))
            End If
            If IsNull(Rs(160)) = False Then
                NewItem.SubItems(160) = cstr(Rs(160))
            End If
            If IsNull(Rs(161)) = False Then
                NewItem.SubItems(161) = cstr(Rs(161))
            End If
            If IsNull(Rs(162)) = False Then
                NewItem.SubItems(162) = cstr(Rs(162))
            End If
            If IsNull(Rs(163)) = False Then
                NewItem.SubItems(163) = cstr(Rs(163))
            End If
            If IsNull(Rs(164)) = False Then
                NewItem.SubItems(164) = cstr(Rs(164))
            End If
            If IsNull(Rs(165)) = False Then
                NewItem.SubItems(165) = cstr(Rs(165))
            End If
            If IsNull(Rs(166)) = False Then
                NewItem.SubItems(166) = cstr(Rs(166))
            End If
            If IsNull(Rs(167)) = False Then
                NewItem.SubItems(167) = cstr(Rs(167))
            End If
            If IsNull(Rs(168)) = False Then
                NewItem.SubItems(168) = cstr(Rs(168))
            End If
            If IsNull(Rs(169)) = False Then
                NewItem.SubItems(169) = cstr(Rs(169))
            End If
            If IsNull(Rs(170)) = False Then
                NewItem.SubItems(170) = cstr(Rs(170))
            End If
            If IsNull(Rs(171)) = False Then
                NewItem.SubItems(171) = cstr(Rs(171))
            End If
            If IsNull(Rs(172)) = False Then
                NewItem.SubItems(172) = cstr(Rs(172))
            End If
            If IsNull(Rs(173)) = False Then
                NewItem.SubItems(173) = cstr(Rs(173))
            End If
            If IsNull(Rs(174)) = False Then
                NewItem.SubItems(174) = cstr(Rs(174))
            End If
            If IsNull(Rs(175)) = False Then
                NewItem.SubItems(175) = cstr(Rs(175))
            End If
            If IsNull(Rs(176)) = False Then
                NewItem.SubItems(176) = cstr(Rs(176))
            End If
            If IsNull(Rs(177)) = False Then
                NewItem.SubItems(177) = cstr(Rs(177))
            End If
            If IsNull(Rs(178)) = False Then
                NewItem.SubItems(178) = cstr(Rs(178))
            End If
            If IsNull(Rs(179)) = False Then
                NewItem.SubItems(179) = cstr(Rs(179))
            End If
            If IsNull(Rs(180)) = False Then
                NewItem.SubItems(180) = cstr(Rs(180))
            End If
            If IsNull(Rs(181)) = False Then
                NewItem.SubItems(181) = cstr(Rs(181))
            End If
            If IsNull(Rs(182)) = False Then
                NewItem.SubItems(182) = cstr(Rs(182))
            End If
            If IsNull(Rs(183)) = False Then
                NewItem.SubItems(183) = cstr(Rs(183))
            End If
            If IsNull(Rs(184)) = False Then
                NewItem.SubItems(184) = cstr(Rs(184))
            End If
            If IsNull(Rs(185)) = False Then
                NewItem.SubItems(185) = cstr(Rs(185))
            End If
            If IsNull(Rs(186)) = False Then
                NewItem.SubItems(186) = cstr(Rs(186))
            End If
            If IsNull(Rs(187)) = False Then
                NewItem.SubItems(187) = cstr(Rs(187))
            End If
            If IsNull(Rs(188)) = False Then
                NewItem.SubItems(188) = cstr(Rs(188))
            End If
            If IsNull(Rs(189)) = False Then
                NewItem.SubItems(189) = cstr(Rs(189))
            End If
            If IsNull(Rs(190)) = False Then
                NewItem.SubItems(190) = cstr(Rs(190))
            End If
            If IsNull(Rs(191)) = False Then
                NewItem.SubItems(191) = cstr(Rs(191))
            End If
            If IsNull(Rs(192)) = False Then
                NewItem.SubItems(192) = cstr(Rs(192))
            End If
            If IsNull(Rs(193)) = False Then
                NewItem.SubItems(193) = cstr(Rs(193))
            End If
            If IsNull(Rs(194)) = False Then
                NewItem.SubItems(194) = cstr(Rs(194))
            End If
            If IsNull(Rs(195)) = False Then
                NewItem.SubItems(195) = cstr(Rs(195))
            End If
            If IsNull(Rs(196)) = False Then
                NewItem.SubItems(196) = cstr(Rs(196))
            End If
            If IsNull(Rs(197)) = False Then
                NewItem.SubItems(197) = cstr(Rs(197))
            End If
            If IsNull(Rs(198)) = False Then
                NewItem.SubItems(198) = cstr(Rs(198))
            End If
            If IsNull(Rs(199)) = False Then
                NewItem.SubItems(199) = cstr(Rs(199))
            End If
            Rs.MoveNext
        Loop
        
    End With
    
    MousePointer = vbDefault
    
    Exit Sub
    
ErrorHandler:
    MousePointer = vbDefault
    MsgBox Err.Description, vbCritical
    
End Sub

Private Sub ListView1_ColumnClick(ByVal ColumnHeader As MSComctlLib.ColumnHeader)
    
    With ListView1
        
        If .SortKey = ColumnHeader.Index - 1 Then
        
            If .SortOrder = lvwAscending Then
                    .SortOrder = lvwDescending
            Else
                    .SortOrder = lvwAscending
            End If
                        
        Else
            
            .SortKey = ColumnHeader.Index - 1
            .SortOrder = lvwAscending
        
        End If
        
        .Sorted = True
        
    End With
    
End Sub

Private Sub Form_Resize()
    
    On Error Resume Next
    
    With ListView1
    
        .Width = Me.Width - 500
        .Height = Me.Height - 500
                
    End With
    
End Sub

Private Sub ListView1_MouseDown(Button As Integer, Shift As Integer, x As Single, y As Single)
    
    Select Case Button
    
    Case 2
        PopUpMenu MnuPopUpMenu
    
    End Select
    
End Sub

Private Sub MnuFont_Click()
    
    Call OpenFontDialog(CommonDialog1)
    
    With ListView1
        .Font.Name = CommonDialog1.FontName
        .Font.Size = CommonDialog1.FontSize
        .Font.Underline = CommonDialog1.FontUnderline
        .Font.Italic = CommonDialog1.FontItalic
        .ForeColor = CommonDialog1.Color
    End With
    
End Sub

Private Sub MnuGrid_Click()
    
    ListView1.GridLines = Not ListView1.GridLines
    MnuGrid.Checked = ListView1.GridLines
    
End Sub

Private Function OpenFontDialog(ByRef CDL As CommonDialog) As CommonDialog

'You may remove this function by adding the Bas_CommDialog

On Error Resume Next
With CDL
    .Flags = 0   'Required before setting FontName
    .FontName = "MS Sans Serif"
     .Flags = cdlCFBoth + cdlCFEffects
    .CancelError = True
    .ShowFont
    If Not Err.Number = 0 Then
        Exit Function
    End If
    Set OpenFontDialog = CDL
    
End With

End Function
