<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<!-- #include File="database.asp" -->
<%
    Dim idx
    Dim AbsolutePage
    Dim bmark
    
    Set Rs = server.CreateObject("adodb.recordset")
    Set Rs = Session("Rs")
   
   AbsolutePage = Rs.AbsolutePage
   AbsolutePosition = Rs.AbsolutePosition 
      
   Rs.MoveFirst 
   Rs.Move Request("Record") - 1
   
   For idx = 0 to Rs.Fields.count -1 
        Rs(idx) = Request("txtfield" & idx)
   next 
      
   On Error Resume Next
   
   Rs.Update
   
   if Err.number <> 0 then
    
        Rs.CancelUpdate 
        Response.Write Err.Description 
        Response.End 
    
   end if
   
    Set Session("Rs") = Rs
    
    Response.Redirect "edit.asp"
    
    
%>
