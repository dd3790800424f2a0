<!-- Formquill 1.1.2 2026/03/04 05:06:07-->
<!-- #include File="database.asp" -->
<%
    Dim idx
    Dim Page
    
   Set Rs = server.CreateObject("adodb.recordset")
   Set Rs = Session("Rs")
   
   Page = Rs.AbsolutePage 
   
   Rs.MoveFirst 
   Rs.Move Request("Record") - 1
   
   On Error Resume Next  
   
   Rs.Delete
   Rs.Update 
   
   If err.number <> 0 then
        
        Rs.CancelUpdate 
        
        Response.Write Err.Description
        Response.End 
   
   end if
   
   Rs.MoveNext
   
   if Rs.EOF then
        Rs.MovePrevious 
   end if
    
   Set Session("Rs") = Rs
    
    Response.Redirect "edit.asp"
    
    
%>
