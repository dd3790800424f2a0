<%
' ADO's named values for server-side VBScript, which has no type library
' to take them from. Only constants: nothing here declares a variable or a
' routine, so the pages may include it anywhere.

' Cursor types (Recordset.CursorType)
Const adOpenUnspecified = -1
Const adOpenForwardOnly = 0
Const adOpenKeyset = 1
Const adOpenDynamic = 2
Const adOpenStatic = 3

' Lock types (Recordset.LockType)
Const adLockUnspecified = -1
Const adLockReadOnly = 1
Const adLockPessimistic = 2
Const adLockOptimistic = 3
Const adLockBatchOptimistic = 4

' Cursor locations (CursorLocation)
Const adUseNone = 1
Const adUseServer = 2
Const adUseClient = 3

' Command types (Open, Execute, CommandType)
Const adCmdUnspecified = -1
Const adCmdText = 1
Const adCmdTable = 2
Const adCmdStoredProc = 4
Const adCmdUnknown = 8
Const adCmdFile = 256
Const adCmdTableDirect = 512

' Execute options
Const adAsyncExecute = 16
Const adAsyncFetch = 32
Const adAsyncFetchNonBlocking = 64
Const adExecuteNoRecords = 128

' Find directions
Const adSearchForward = 1
Const adSearchBackward = -1

' Bookmarks for Move and GetRows
Const adBookmarkCurrent = 0
Const adBookmarkFirst = 1
Const adBookmarkLast = 2

' AbsolutePosition away from a record
Const adPosUnknown = -1
Const adPosBOF = -2
Const adPosEOF = -3

' Filter groups (Recordset.Filter)
Const adFilterNone = 0
Const adFilterPendingRecords = 1
Const adFilterAffectedRecords = 2
Const adFilterFetchedRecords = 3
Const adFilterConflictingRecords = 5

' Records affected by Delete, Resync, UpdateBatch, CancelBatch
Const adAffectCurrent = 1
Const adAffectGroup = 2
Const adAffectAll = 3

' Edit modes (Recordset.EditMode)
Const adEditNone = 0
Const adEditInProgress = 1
Const adEditAdd = 2
Const adEditDelete = 4

' Object states (State)
Const adStateClosed = 0
Const adStateOpen = 1
Const adStateConnecting = 2
Const adStateExecuting = 4
Const adStateFetching = 8

' Connection modes (Connection.Mode)
Const adModeUnknown = 0
Const adModeRead = 1
Const adModeWrite = 2
Const adModeReadWrite = 3
Const adModeShareDenyRead = 4
Const adModeShareDenyWrite = 8
Const adModeShareExclusive = 12
Const adModeShareDenyNone = 16

' GetRows: all remaining records
Const adGetRowsRest = -1

' Field types (Field.Type, Parameter.Type)
Const adEmpty = 0
Const adSmallInt = 2
Const adInteger = 3
Const adSingle = 4
Const adDouble = 5
Const adCurrency = 6
Const adDate = 7
Const adBSTR = 8
Const adIDispatch = 9
Const adError = 10
Const adBoolean = 11
Const adVariant = 12
Const adIUnknown = 13
Const adDecimal = 14
Const adTinyInt = 16
Const adUnsignedTinyInt = 17
Const adUnsignedSmallInt = 18
Const adUnsignedInt = 19
Const adBigInt = 20
Const adUnsignedBigInt = 21
Const adFileTime = 64
Const adGUID = 72
Const adBinary = 128
Const adChar = 129
Const adWChar = 130
Const adNumeric = 131
Const adUserDefined = 132
Const adDBDate = 133
Const adDBTime = 134
Const adDBTimeStamp = 135
Const adChapter = 136
Const adPropVariant = 138
Const adVarNumeric = 139
Const adVarChar = 200
Const adLongVarChar = 201
Const adVarWChar = 202
Const adLongVarWChar = 203
Const adVarBinary = 204
Const adLongVarBinary = 205

' Field attributes (Field.Attributes, bit flags)
Const adFldMayDefer = 2
Const adFldUpdatable = 4
Const adFldUnknownUpdatable = 8
Const adFldFixed = 16
Const adFldIsNullable = 32
Const adFldMayBeNull = 64
Const adFldLong = 128
Const adFldRowID = 256
Const adFldRowVersion = 512
Const adFldCacheDeferred = 4096
Const adFldKeyColumn = 32768

' Parameter directions
Const adParamUnknown = 0
Const adParamInput = 1
Const adParamOutput = 2
Const adParamInputOutput = 3
Const adParamReturnValue = 4

' Schema queries (Connection.OpenSchema)
Const adSchemaColumns = 4
Const adSchemaIndexes = 12
Const adSchemaProcedures = 16
Const adSchemaTables = 20
Const adSchemaViews = 23
Const adSchemaPrimaryKeys = 28
%>
